#pragma once

namespace sorel {

// The read interface of a tag-life correction: per cell of the release map (release index, bin
// index, site index) the probability that a fish's tag still works when the fish reaches the
// site, with its variance and the covariance of two cells' factors. -1.0 means "not
// available": a cell without enough data, or one the correction does not cover.
class TagLifeCorrectionI {
public:
    virtual ~TagLifeCorrectionI() = default;

    virtual double correction(int release, int bin, int site) const = 0;
    virtual double correctionVariance(int release, int bin, int site) const = 0;
    virtual double correctionCovariance(int release1, int bin1, int site1, int release2, int bin2,
                                        int site2) const = 0;
    // Whether no cell lacks data.
    virtual bool isComplete() const = 0;
};

} // namespace sorel
