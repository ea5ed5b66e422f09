#pragma once

namespace NR3 {

// Matrix of doubles addressed by row pointers into one contiguous row-major block:
// m[i][j] is element (i, j). Owns its storage; copies are deep.
class DenseMatrix {
public:
    DenseMatrix();
    DenseMatrix(int rows, int cols);               // contents unspecified
    DenseMatrix(int rows, int cols, double value); // every element = value
    DenseMatrix(const DenseMatrix& other);
    DenseMatrix& operator=(const DenseMatrix& other);
    ~DenseMatrix();

    int rows() const { return rows_; }
    int cols() const { return cols_; }

    double* operator[](int i) { return rowPointers_[i]; }
    const double* operator[](int i) const { return rowPointers_[i]; }

    // Unchanged sizes keep the contents; any other size re-allocates with unspecified contents.
    void resize(int rows, int cols);

private:
    void allocate(int rows, int cols);
    void release();

    int rows_ = 0;
    int cols_ = 0;
    double** rowPointers_ = nullptr; // none when rows <= 0
    double* block_ = nullptr;        // none when rows * cols <= 0
};

} // namespace NR3
