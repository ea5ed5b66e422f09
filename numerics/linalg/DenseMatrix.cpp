/*
 * Manages the storage behind the matrix: one block for the elements and one array of pointers to
 * its rows. allocate() overwrites both pointers without freeing them, so code that changes the
 * size of an existing matrix calls release() first.
 */
#include "numerics/linalg/DenseMatrix.h"

#include <algorithm>
#include <memory>

namespace NR3 {

DenseMatrix::DenseMatrix() = default;

DenseMatrix::DenseMatrix(int rows, int cols)
{
    allocate(rows, cols);
}

DenseMatrix::DenseMatrix(int rows, int cols, double value)
{
    allocate(rows, cols);
    if (block_)
        std::fill(block_, block_ + rows_ * cols_, value);
}

DenseMatrix::DenseMatrix(const DenseMatrix& other)
{
    allocate(other.rows_, other.cols_);
    if (block_)
        std::copy(other.block_, other.block_ + rows_ * cols_, block_);
}

DenseMatrix& DenseMatrix::operator=(const DenseMatrix& other)
{
    if (this == &other)
        return *this;
    // Equal sizes reuse the storage, so row pointers held by callers stay valid.
    if (rows_ != other.rows_ || cols_ != other.cols_) {
        release();
        allocate(other.rows_, other.cols_);
    }
    if (block_)
        std::copy(other.block_, other.block_ + rows_ * cols_, block_);
    return *this;
}

DenseMatrix::~DenseMatrix()
{
    release();
}

void DenseMatrix::resize(int rows, int cols)
{
    if (rows == rows_ && cols == cols_)
        return;
    release();
    allocate(rows, cols);
}

void DenseMatrix::allocate(int rows, int cols)
{
    // Sizes are stored only once the storage exists, so a failed allocation leaves an empty matrix.
    rows_ = 0;
    cols_ = 0;
    if (rows > 0) {
        // Held by a smart pointer until the block exists, so the array is freed if the second
        // allocation throws.
        std::unique_ptr<double*[]> pointers(new double*[rows]);
        // A non-positive column count gives row pointers without a block.
        const long long count = cols > 0 ? static_cast<long long>(rows) * cols : 0;
        double* block = count > 0 ? new double[count] : nullptr;
        // In a 3 x 4 matrix, row 2 starts at block + 8.
        for (int i = 0; i < rows; ++i)
            pointers[i] = block ? block + static_cast<long long>(i) * cols : nullptr;
        rowPointers_ = pointers.release();
        block_ = block;
    }
    rows_ = rows;
    cols_ = cols;
}

void DenseMatrix::release()
{
    // The sizes are left alone here; allocate() resets them.
    delete[] block_;
    delete[] rowPointers_;
    block_ = nullptr;
    rowPointers_ = nullptr;
}

} // namespace NR3
