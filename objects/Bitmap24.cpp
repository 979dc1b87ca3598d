#include "Bitmap24.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The largest image this utility makes, in bytes; pictures of buttons are a few kilobytes.
constexpr int64_t kMaxImageBytes = int64_t{1} << 30;

// Bytes of h rows of stride bytes, or -1 when that exceeds kMaxImageBytes.
int64_t ImageBytes(int64_t stride, int h) {
    if (stride <= 0 || h <= 0 || stride > kMaxImageBytes / h) {
        return -1;
    }
    return stride * h;
}

// A weighted average that is meant to be an integer (a uniform area) comes out a few units in
// the last place below it; truncating it would then lose a whole level. Values this close
// below the next integer count as that integer. Real averages of bytes under these weights
// never fall inside the margin by design.
constexpr double kTruncationMargin = 1e-7;

}  // namespace

int64_t Bitmap24::Stride(int w) {
    if (w <= 0) {
        return 0;
    }
    return 3 * static_cast<int64_t>(w) + (w % 4);
}

void Bitmap24::Free() {
    pixels.clear();
    pixels.shrink_to_fit();
    width = 0;
    height = 0;
}

int Bitmap24::FromPixels32(const unsigned char* src, int64_t srcBytes, int w, int h) {
    Free();
    state = -1;
    const int64_t bytes = ImageBytes(Stride(w), h);
    if (!src || bytes < 0 || static_cast<int64_t>(w) * 4 > srcBytes / h) {
        return 0;
    }
    const int64_t stride = Stride(w);
    // 10 spare bytes past the last row, as the image has always carried.
    pixels.assign(static_cast<size_t>(bytes + 10), 0);
    width = w;
    height = h;
    for (int y = 0; y < h; ++y) {
        const unsigned char* in = src + static_cast<int64_t>(y) * w * 4;
        unsigned char* out = pixels.data() + y * stride;
        for (int x = 0; x < w; ++x) {
            out[3 * x + 0] = in[4 * x + 0];
            out[3 * x + 1] = in[4 * x + 1];
            out[3 * x + 2] = in[4 * x + 2];
        }
    }
    return 1;
}

void Bitmap24::Resample(int w2, int h2) {
    const int w = width;
    const int h = height;
    const int64_t bytes2 = ImageBytes(Stride(w2), h2);
    if (w <= 0 || h <= 0 || pixels.empty() || bytes2 < 0) {
        Free();
        return;
    }
    const int64_t stride = Stride(w);
    const int64_t stride2 = Stride(w2);
    std::vector<unsigned char> target(static_cast<size_t>(bytes2), 0);
    const double sx = static_cast<double>(w2) / w;
    const double sy = static_cast<double>(h2) / h;

    for (int i = 0; i < h2; ++i) {
        const double y0 = i / sy;
        const double y1 = (i + 1) / sy;
        const double cy = (y0 + y1) / 2.0;
        const int F = static_cast<int>(y0);
        const int E = static_cast<int>(y1);
        for (int j = 0; j < w2; ++j) {
            const double x0 = j / sx;
            const double x1 = (j + 1) / sx;
            const double cx = (x0 + x1) / 2.0;
            const int M = static_cast<int>(x0);
            const int N = static_cast<int>(x1);
            double sum[3] = {0.0, 0.0, 0.0};
            double total = 0.0;
            for (int l = F; l <= E && l < h; ++l) {
                double rowWeight = 1.0;
                if (l == F) {
                    rowWeight = 1.0 - (y0 - F);
                } else if (l == E) {
                    rowWeight = y1 - E;
                }
                const double dy = cy - (l + 0.5);
                for (int m = M; m <= N && m < w; ++m) {
                    double columnWeight = 1.0;
                    if (m == M) {
                        columnWeight = 1.0 - (x0 - M);
                    } else if (m == N) {
                        columnWeight = x1 - N;
                    }
                    const double dx = cx - (m + 0.5);
                    const double weight = columnWeight * rowWeight / (dx * dx + dy * dy + 10.0);
                    const unsigned char* p = pixels.data() + l * stride + 3 * m;
                    for (int k = 0; k < 3; ++k) {
                        sum[k] += weight * p[k];
                    }
                    total += weight;
                }
            }
            unsigned char* out = target.data() + i * stride2 + 3 * j;
            for (int k = 0; k < 3; ++k) {
                double value = total > 0.0 ? sum[k] / total : 0.0;
                value = std::trunc(value + kTruncationMargin);
                out[k] = static_cast<unsigned char>(std::clamp(value, 0.0, 255.0));
            }
        }
    }

    // Sharpening of the interior from the resampled bytes; borders stay as they are.
    if (w2 > 2 && h2 > 2) {
        const std::vector<unsigned char> resampled = target;
        for (int i = 1; i < h2 - 1; ++i) {
            for (int j = 1; j < w2 - 1; ++j) {
                for (int k = 0; k < 3; ++k) {
                    const int64_t at = i * stride2 + 3 * j + k;
                    const int centre = resampled[static_cast<size_t>(at)];
                    const int laplacian = resampled[static_cast<size_t>(at - 3)] +
                                          resampled[static_cast<size_t>(at + 3)] +
                                          resampled[static_cast<size_t>(at - stride2)] +
                                          resampled[static_cast<size_t>(at + stride2)] - 4 * centre;
                    const int d = std::clamp(static_cast<int>(std::trunc(0.05 * laplacian)), -128, 127);
                    target[static_cast<size_t>(at)] =
                        static_cast<unsigned char>(std::clamp(centre - d, 0, 255));
                }
            }
        }
    }
    pixels = std::move(target);
    width = w2;
    height = h2;
    state = -1;
}
