// The opacity curve of a volume: a piecewise-linear function of the colour-bar position
// through (x, y) points, resampled into a table so that it is evaluated in constant time.
// x is a colour-bar position (normally 0..1), y an opacity in 0..1.
#pragma once

#include <cstdint>
#include <vector>

class TransferFunctionTable {
public:
    struct Point {
        double x;
        double y;
    };

    // 256 samples, an x range of 0..0, no points.
    TransferFunctionTable() = default;

    // Appends a point; y is clamped to [0, 1]. Any finite x is accepted; a point with a
    // non-finite x or a NaN y is dropped (it would leave the sort without an order).
    void AddPoint(double x, double y);
    // Sorts the points by x and resamples them. Run after the last AddPoint, before Evaluate.
    // Fewer than two points give a table of 1.0 over the range 0..0.
    void Build();
    // The value at x: 0 outside [xMin, xMax], linear between two neighbouring samples inside.
    double Evaluate(double x) const;
    // The sort order: x ascending.
    static bool PointLess(const Point& a, const Point& b) { return a.x < b.x; }

    int SampleCount() const { return sampleCount; }
    double XMin() const { return xMin; }
    double XMax() const { return xMax; }
    const std::vector<Point>& Points() const { return points; }
    const std::vector<double>& Samples() const { return samples; }

private:
    int sampleCount = 256;
    double xMin = 0.0;
    double xMax = 0.0;
    std::vector<Point> points;
    std::vector<double> samples;
};

// The texels of a volume's transfer texture: per colour of the bar (red in bits 0-7, green
// 8-15, blue 16-23) its red, green, blue in 0..1 and the opacity at its bar position i / (n -
// 1) (position 0 for a bar of one colour), clamped to 0..1. Four floats per colour into
// texels; none for an empty bar.
void MakeTransferTexels(const std::vector<int32_t>& colours, const TransferFunctionTable& opacity,
                        std::vector<float>& texels);
