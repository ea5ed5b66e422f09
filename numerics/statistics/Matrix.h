#pragma once

#include <algorithm>

namespace zor {

// Small row-major matrix passed around by value: element (r, c) is data[c + r * cols].
// Owns its elements exclusively; copies are deep. Holds no storage when either dimension is 0,
// but keeps both dimension values. No arithmetic and no bounds checking: callers keep
// 0 <= r < rows and 0 <= c < cols. The shape changes only by assignment.
template <typename T> class Matrix {
public:
    int rows = 0;
    int cols = 0;
    T* data = nullptr;

    Matrix() = default;

    Matrix(int rows, int cols, const T& fill) : rows(rows), cols(cols), data(allocate(rows, cols))
    {
        std::fill(data, data + size(), fill);
    }

    Matrix(const Matrix& other)
        : rows(other.rows), cols(other.cols), data(allocate(other.rows, other.cols))
    {
        std::copy(other.data, other.data + other.size(), data);
    }

    Matrix& operator=(const Matrix& other)
    {
        if (this == &other)
            return *this;
        T* copy = allocate(other.rows, other.cols);
        std::copy(other.data, other.data + other.size(), copy);
        delete[] data;
        data = copy;
        rows = other.rows;
        cols = other.cols;
        return *this;
    }

    ~Matrix() { delete[] data; }

    T& operator()(int r, int c) { return data[c + r * cols]; }
    const T& operator()(int r, int c) const { return data[c + r * cols]; }

private:
    long long size() const { return data ? static_cast<long long>(rows) * cols : 0; }

    // Negative dimensions are treated like 0.
    static T* allocate(int rows, int cols)
    {
        return rows > 0 && cols > 0 ? new T[static_cast<long long>(rows) * cols] : nullptr;
    }
};

} // namespace zor
