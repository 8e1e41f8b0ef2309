#pragma once
// One measured curve, handed between windows by value: Y and X values, two
// further arrays, and the number of entries in use.
#include <cstdint>

struct CurveRecord {
    static constexpr int Capacity = 1000;
    double Y[Capacity] = {};
    double X[Capacity] = {};
    double Aux1[Capacity] = {};
    double Aux2[Capacity] = {};
    std::int32_t Count = 0;
};
