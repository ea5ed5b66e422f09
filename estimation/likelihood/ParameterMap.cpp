/*
 * Keeps, for each cell, a parameter number or a negative index with a constant, and turns a
 * parameter vector into probabilities through them. Only the sign of an index survives a
 * renumbering: the design's renumber() gives the free cells fresh numbers and leaves the negative
 * ones alone. The setters therefore first find the cells that share a number, change them, and
 * renumber last. A parameter vector is read by position, so it belongs to the numbering it was
 * made for and must not be carried across a change that moves the numbers.
 */
#include "estimation/likelihood/ParameterMap.h"

#include <cmath>
#include <stdexcept>

namespace sorel {

namespace {

// e^x / (e^x + 1), written so that a large |x| neither overflows nor loses the result.
double inverseLogit(double x)
{
    // At x = 800 the other form would divide infinity by infinity; here exp(-800) vanishes and the
    // result is 1.
    if (x >= 0.0)
        return 1.0 / (1.0 + std::exp(-x));
    const double e = std::exp(x);
    return e / (e + 1.0);
}

} // namespace

// The cells start free but without usable numbers, and the parameter count stays 0 until the
// derived constructor calls reset(): renumber() is pure virtual and cannot be called from here.
ParameterMap::ParameterMap(int groups, int occasions)
    : groups_(groups), occasions_(occasions), survivalSharedFrom_(occasions),
      captureSharedFrom_(occasions), survivalIndex_(groups, occasions, 0),
      captureIndex_(groups, occasions, 0), lambdaIndex_(static_cast<size_t>(groups), 0),
      logisticSurvival_(groups, occasions, 0), fixedSurvival_(groups, occasions, 0.0),
      fixedCapture_(groups, occasions, 0.0), fixedLambda_(static_cast<size_t>(groups), 0.0)
{
}

void ParameterMap::reset()
{
    // Index 0 only marks a cell as free. Clearing the tables must come before renumber(), which
    // would otherwise keep earlier fixed cells fixed.
    survivalIndex_ = zor::Matrix<int>(groups_, occasions_, 0);
    captureIndex_ = zor::Matrix<int>(groups_, occasions_, 0);
    lambdaIndex_.assign(static_cast<size_t>(groups_), 0);
    survivalSharedFrom_ = occasions_;
    captureSharedFrom_ = occasions_;
    lambdaShared_ = false;
    logisticSurvival_ = zor::Matrix<unsigned char>(groups_, occasions_, 0);
    renumber();
}

void ParameterMap::setSurvivalSharedFrom(int column)
{
    // Stored as given, without a range check; keeping it within the columns is left to the
    // design's renumber().
    survivalSharedFrom_ = column;
    renumber();
}

void ParameterMap::setCaptureSharedFrom(int column)
{
    captureSharedFrom_ = column;
    renumber();
}

void ParameterMap::setLambdaShared()
{
    lambdaShared_ = true;
    renumber();
}

void ParameterMap::constrainSurvival(int row, int column)
{
    if (!isInside(row, column))
        return;
    const int n = survivalIndex_(row, column);
    // A negative index names no parameter, so there are no sharing cells to look for.
    if (n < 0) {
        logisticSurvival_(row, column) = 1;
    } else {
        // The flag belongs to the cell, not to the parameter. If one sharing cell were missed, the
        // same value would be read as a logit in one place and as a probability in another.
        for (int g = 0; g < groups_; ++g)
            for (int j = 1; j < occasions_; ++j)
                if (survivalIndex_(g, j) == n)
                    logisticSurvival_(g, j) = 1;
    }
    renumber();
}

void ParameterMap::fixCapture(int row, int column, double value)
{
    if (!isInside(row, column))
        return;
    // Held as a copy because the loop overwrites this very cell with -1 while it still has to
    // match the others.
    const int n = captureIndex_(row, column);
    if (n < 0) {
        // A cell that is already fixed gets the new constant alone; cells once fixed together with
        // it keep theirs.
        fixedCapture_(row, column) = value;
    } else {
        for (int g = 0; g < groups_; ++g) {
            for (int j = 1; j < occasions_; ++j) {
                if (captureIndex_(g, j) == n) {
                    captureIndex_(g, j) = -1;
                    fixedCapture_(g, j) = value;
                }
            }
        }
    }
    // Closes the gap left by the removed parameter. In an unshared paired map with K = 4, fixing
    // capture (0, 1), number 6, moves capture (1, 1) from 7 to 6 and cuts the count from 14 to 13.
    renumber();
}

void ParameterMap::fixLambda(int row, double value)
{
    if (row < 0 || row >= groups_)
        return;
    const int n = lambdaIndex_[row];
    if (n < 0) {
        fixedLambda_[row] = value;
    } else {
        // With a shared lambda, fixing one row fixes the rows that share it and removes one
        // parameter in all.
        for (int g = 0; g < groups_; ++g) {
            if (lambdaIndex_[g] == n) {
                lambdaIndex_[g] = -1;
                fixedLambda_[g] = value;
            }
        }
    }
    renumber();
}

int ParameterMap::survivalIndex(int row, int column) const
{
    return isInside(row, column) ? survivalIndex_(row, column) : -1;
}

int ParameterMap::captureIndex(int row, int column) const
{
    return isInside(row, column) ? captureIndex_(row, column) : -1;
}

int ParameterMap::lambdaIndex(int row) const
{
    return row >= 0 && row < groups_ ? lambdaIndex_[row] : -1;
}

bool ParameterMap::isLogisticSurvival(int row, int column) const
{
    return isInside(row, column) && logisticSurvival_(row, column) != 0;
}

double ParameterMap::survival(int row, int column, const std::vector<double>& parameters) const
{
    const int n = survivalIndex_(row, column);
    // Tested before the logistic flag, so a fixed cell gives its constant as it stands, never
    // transformed.
    if (n < 0)
        return fixedSurvival_(row, column);
    const double x = parameter(parameters, n);
    return logisticSurvival_(row, column) ? inverseLogit(x) : x;
}

double ParameterMap::capture(int row, int column, const std::vector<double>& parameters) const
{
    const int n = captureIndex_(row, column);
    return n < 0 ? fixedCapture_(row, column) : parameter(parameters, n);
}

double ParameterMap::lambda(int row, const std::vector<double>& parameters) const
{
    const int n = lambdaIndex_[row];
    return n < 0 ? fixedLambda_[row] : parameter(parameters, n);
}

void ParameterMap::assign(std::vector<double>& parameters, int index, double value)
{
    // Lets callers write a value for a cell without asking first whether it is fixed. The value is
    // stored unchanged; no logit is taken for a logistic cell.
    if (index < 0)
        return;
    if (static_cast<size_t>(index) >= parameters.size())
        throw std::out_of_range("invalid vector<T> subscript");
    parameters[static_cast<size_t>(index)] = value;
}

void ParameterMap::numberOwn(Cell kind, int row, int column, int& n)
{
    int& index = indexes(kind)(row, column);
    if (index >= 0)
        index = n++;
}

void ParameterMap::numberShared(Cell kind, int column, int first, int last, int& n)
{
    zor::Matrix<int>& table = indexes(kind);
    bool any = false;
    for (int g = first; g < last; ++g) {
        if (table(g, column) >= 0) {
            table(g, column) = n;
            any = true;
        }
    }
    // Advances once for the whole column, and not at all when its cells are all fixed, so the
    // numbers stay without gaps.
    if (any)
        ++n;
}

void ParameterMap::numberOwnLambda(int row, int& n)
{
    if (lambdaIndex_[row] >= 0)
        lambdaIndex_[row] = n++;
}

void ParameterMap::numberSharedLambda(int first, int last, int& n)
{
    bool any = false;
    for (int g = first; g < last; ++g) {
        if (lambdaIndex_[g] >= 0) {
            lambdaIndex_[g] = n;
            any = true;
        }
    }
    if (any)
        ++n;
}

// Copies the number the source holds now, so within a renumbering the source cell must be numbered
// first.
void ParameterMap::copyIndex(Cell kind, int row, int column, int fromRow, int fromColumn)
{
    zor::Matrix<int>& table = indexes(kind);
    table(row, column) = table(fromRow, fromColumn);
}

bool ParameterMap::isInside(int row, int column) const
{
    return row >= 0 && row < groups_ && column >= 1 && column < occasions_;
}

zor::Matrix<int>& ParameterMap::indexes(Cell kind)
{
    return kind == Cell::Survival ? survivalIndex_ : captureIndex_;
}

double ParameterMap::parameter(const std::vector<double>& parameters, int index)
{
    // The cast turns a negative index into a huge one, so it throws as well.
    if (static_cast<size_t>(index) >= parameters.size())
        throw std::out_of_range("invalid vector<T> subscript");
    return parameters[static_cast<size_t>(index)];
}

} // namespace sorel
