#pragma once

#include "numerics/statistics/Matrix.h"

#include <memory>
#include <vector>

namespace sorel {

// Which free parameter stands in each cell of a design's model, and how a parameter value
// becomes a probability. Per row g (a release group) there is a survival and a capture cell for
// each occasion column j = 1 .. K-1 (column 0 is never a parameter cell) and one lambda cell
// (last-reach survival times last detection). A cell refers to a parameter number, shared
// between cells or not, or is fixed (negative number) at a constant. Every change renumbers the
// free parameters from 0; parameterCount() is the length of the vector the optimizer works on.
// The designs differ only in how they number (renumber).
class ParameterMap {
public:
    virtual ~ParameterMap() = default;
    // A copy of the map, design and all.
    virtual std::unique_ptr<ParameterMap> clone() const = 0;

    int groupCount() const { return groups_; }
    int occasionCount() const { return occasions_; }
    int parameterCount() const { return parameterCount_; }

    // Every cell free (index 0), no sharing, no logistic cell, then renumber. Fixed constants
    // stay as they were; no cell refers to them any more.
    void reset();

    // First column whose cells share one parameter across rows; K means no sharing.
    int survivalSharedFrom() const { return survivalSharedFrom_; }
    int captureSharedFrom() const { return captureSharedFrom_; }
    bool lambdaShared() const { return lambdaShared_; }
    void setSurvivalSharedFrom(int column);
    void setCaptureSharedFrom(int column);
    void setLambdaShared();

    // Puts the parameter of survival cell (row, column) on the logit scale, in every cell that
    // shares it. The numbering does not change. A cell outside the map changes nothing.
    void constrainSurvival(int row, int column);
    // Fixes the parameter of capture cell (row, column) at value in every cell that shares it.
    // A cell outside the map changes nothing.
    void fixCapture(int row, int column, double value);
    // Fixes the lambda of row at value, in every row that shares it. A row outside the map
    // changes nothing.
    void fixLambda(int row, double value);

    // Parameter numbers; negative for a fixed cell. Cells outside the map read as fixed (-1).
    int survivalIndex(int row, int column) const;
    int captureIndex(int row, int column) const;
    int lambdaIndex(int row) const;
    bool isLogisticSurvival(int row, int column) const;

    // Plain setters, for renumber.
    void setSurvivalIndex(int row, int column, int n) { survivalIndex_(row, column) = n; }
    void setCaptureIndex(int row, int column, int n) { captureIndex_(row, column) = n; }
    void setLambdaIndex(int row, int n) { lambdaIndex_[row] = n; }

    // Probabilities of the cells for the given parameter vector (read by position; the vector
    // may be longer than parameterCount()). A fixed cell gives its constant; a logistic survival
    // cell with value x gives e^x / (e^x + 1); every other cell the value itself. The row and
    // column must lie inside the map. A parameter number at or beyond the end of the vector
    // throws std::out_of_range ("invalid vector<T> subscript").
    double survival(int row, int column, const std::vector<double>& parameters) const;
    double capture(int row, int column, const std::vector<double>& parameters) const;
    double lambda(int row, const std::vector<double>& parameters) const;

    // Writes value into the parameter of a free cell; a fixed cell is left alone. The same
    // range rule as for reading applies.
    static void assign(std::vector<double>& parameters, int index, double value);

protected:
    ParameterMap(int groups, int occasions);

    // Numbers every free cell from 0 and sets the parameter count. Design constructors call
    // reset() once construction is complete.
    virtual void renumber() = 0;
    void setParameterCount(int count) { parameterCount_ = count; }

    // Numbering steps shared by the designs; n is the next free number. A fixed cell (negative
    // index) keeps its index and takes no number.
    enum class Cell { Survival, Capture };
    // The cell gets n and n grows by one, when the cell is free.
    void numberOwn(Cell kind, int row, int column, int& n);
    // The free cells of rows first .. last - 1 in the column share n; n grows when any is free.
    void numberShared(Cell kind, int column, int first, int last, int& n);
    void numberOwnLambda(int row, int& n);
    void numberSharedLambda(int first, int last, int& n);
    // Cell (row, column) refers to whatever cell (fromRow, fromColumn) refers to.
    void copyIndex(Cell kind, int row, int column, int fromRow, int fromColumn);

    bool isInside(int row, int column) const;

private:
    zor::Matrix<int>& indexes(Cell kind);
    static double parameter(const std::vector<double>& parameters, int index);

    int groups_;
    int occasions_;
    int survivalSharedFrom_;
    int captureSharedFrom_;
    bool lambdaShared_ = false;
    zor::Matrix<int> survivalIndex_;
    zor::Matrix<int> captureIndex_;
    std::vector<int> lambdaIndex_;
    zor::Matrix<unsigned char> logisticSurvival_;
    zor::Matrix<double> fixedSurvival_;
    zor::Matrix<double> fixedCapture_;
    std::vector<double> fixedLambda_;
    int parameterCount_ = 0;
};

} // namespace sorel
