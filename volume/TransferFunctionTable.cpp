/*
 * Builds the opacity curve from unordered points. AddPoint collects them, Build sorts and
 * resamples the piecewise-linear curve into sampleCount evenly spaced samples over [xMin, xMax],
 * and Evaluate interpolates between neighbouring samples. MakeTransferTexels reads the curve at
 * each colour's bar position.
 */
#include "TransferFunctionTable.h"

#include <algorithm>
#include <cmath>

void TransferFunctionTable::AddPoint(double x, double y) {
    if (!std::isfinite(x) || std::isnan(y)) {
        return;
    }
    points.push_back({x, std::clamp(y, 0.0, 1.0)});
}

void TransferFunctionTable::Build() {
    // Every sample starts at 1.0, which is what a table with fewer than two points keeps.
    samples.assign(static_cast<size_t>(sampleCount), 1.0);
    if (points.size() < 2) {
        xMin = xMax = 0.0;
        return;
    }
    std::sort(points.begin(), points.end(), PointLess);
    xMin = points.front().x;
    xMax = points.back().x;
    // Points at 0 and 1 with 256 samples give a step of 1/255. When all points share one x the
    // step is 0, and every sample takes the last point's y.
    const double step = (xMax - xMin) / (sampleCount - 1);
    for (int i = 0; i < sampleCount; ++i) {
        const double x = xMin + i * step;
        // An x at xMax takes the last point's y. Inside the range the first segment with p.x <= x
        // < q.x wins, so two points with equal x make a jump and never divide by zero.
        double value = points.back().y;
        if (x < xMax) {
            for (size_t k = 0; k + 1 < points.size(); ++k) {
                const Point& p = points[k];
                const Point& q = points[k + 1];
                if (p.x <= x && x < q.x) {
                    value = p.y + (q.y - p.y) * (x - p.x) / (q.x - p.x);
                    break;
                }
            }
        }
        samples[static_cast<size_t>(i)] = value;
    }
}

double TransferFunctionTable::Evaluate(double x) const {
    if (samples.empty() || !(x >= xMin && x <= xMax)) {
        return 0.0;  // also NaN, and a table that was never built
    }
    if (x == xMax) {
        return samples.back();
    }
    // With xMin 0, xMax 1 and 256 samples, x = 0.5 gives u = 127.5, i = 127 and f = 0.5, the mean
    // of samples 127 and 128.
    const double u = (x - xMin) / (xMax - xMin) * (sampleCount - 1);
    // Just below xMax the product can round up to the last index; the pair read is then the
    // last two samples (f = 1 gives the last one).
    const int i = std::min(static_cast<int>(u), sampleCount - 2);
    const double f = u - i;
    return (1.0 - f) * samples[static_cast<size_t>(i)] + f * samples[static_cast<size_t>(i) + 1];
}

void MakeTransferTexels(const std::vector<int32_t>& colours, const TransferFunctionTable& opacity,
                        std::vector<float>& texels) {
    const size_t n = colours.size();
    texels.resize(4 * n);
    for (size_t i = 0; i < n; ++i) {
        const uint32_t c = static_cast<uint32_t>(colours[i]);
        texels[4 * i + 0] = static_cast<float>(c & 0xFF) / 255.0f;
        texels[4 * i + 1] = static_cast<float>((c >> 8) & 0xFF) / 255.0f;
        texels[4 * i + 2] = static_cast<float>((c >> 16) & 0xFF) / 255.0f;
        // Five colours sit at 0, 0.25, 0.5, 0.75 and 1. A position outside the curve's x range
        // gets opacity 0.
        const double t = n > 1 ? static_cast<double>(i) / static_cast<double>(n - 1) : 0.0;
        texels[4 * i + 3] = static_cast<float>(std::clamp(opacity.Evaluate(t), 0.0, 1.0));
    }
}
