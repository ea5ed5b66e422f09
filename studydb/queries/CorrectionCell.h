#pragma once

#include <tuple>

namespace sorel {

// A cell of a tag-life correction: a bin and a detection site.
struct CorrectionCell {
    int bin;
    int site;

    bool operator<(const CorrectionCell& other) const
    {
        return std::tie(bin, site) < std::tie(other.bin, other.site);
    }
    bool operator==(const CorrectionCell& other) const
    {
        return bin == other.bin && site == other.site;
    }
};

// Two cells whose factors' covariance is wanted, in the order given.
struct CorrectionCellPair {
    CorrectionCell first;
    CorrectionCell second;

    CorrectionCellPair reversed() const { return {second, first}; }
    bool operator==(const CorrectionCellPair& other) const
    {
        return first == other.first && second == other.second;
    }
    bool operator<(const CorrectionCellPair& other) const
    {
        return std::tie(first, second) < std::tie(other.first, other.second);
    }
};

} // namespace sorel
