#pragma once
// The benchmarks' capture-history study: a deterministic generator of tags at 10 detection
// sites in 3 releases and 5 lots, written in both file layouts.
#include <QString>

#include <string>

namespace bench {

constexpr int siteCount = 10;
constexpr int releaseCount = 3;
constexpr int lotCount = 5;

// A small deterministic generator, so every run loads the same study.
class Random {
public:
    unsigned next()
    {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<unsigned>(state_ >> 33);
    }

private:
    unsigned long long state_ = 42;
};

std::string formatDate(long long seconds, bool monthFirst);

// Writes the study as tags x siteCount lines of one detection per line and as tags lines of
// one tag per line, each after a header line; returns the detection-per-line line count.
long long writeFiles(int tags, const QString& detectionPerLine, const QString& tagPerLine);

} // namespace bench
