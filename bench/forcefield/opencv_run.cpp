// The comparable work in OpenCV: the grey, the 3 x 3 smoothing, the two Sobel
// responses offset by 128, and the RGB to HSV conversion of the byte
// quotients (hue in degrees, value 0..1); into new images on every run, as
// BuildForceFields makes new tables, and into images kept from the run
// before. Our planes are wrapped in place (rows of W + 1 bytes); borders
// replicate, as the filter library's edges clamp.
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "bench_picture.h"

namespace wex::bench {
namespace {

cv::Mat wrap(const BenchPicture& p, const Plane& plane) {
    return cv::Mat(p.H, p.W, CV_8UC1, const_cast<uint8_t*>(plane.data()),
                   static_cast<size_t>(plane.stride()));
}

struct Images {
    cv::Mat sum, grey, smooth, gx, gy, rgb, unit, hsv;
};

void comparableWork(const cv::Mat& r, const cv::Mat& g, const cv::Mat& b, Images& m) {
    cv::add(r, g, m.sum, cv::noArray(), CV_16U);
    cv::add(m.sum, b, m.sum, cv::noArray(), CV_16U);
    m.sum.convertTo(m.grey, CV_32F, 1.0 / 3.0);
    cv::GaussianBlur(m.grey, m.smooth, cv::Size(3, 3), 0, 0, cv::BORDER_REPLICATE);
    cv::Sobel(m.smooth, m.gx, CV_32F, 1, 0, 3, 1, 128, cv::BORDER_REPLICATE);
    cv::Sobel(m.smooth, m.gy, CV_32F, 0, 1, 3, 1, 128, cv::BORDER_REPLICATE);
    cv::merge(std::vector<cv::Mat>{r, g, b}, m.rgb);
    m.rgb.convertTo(m.unit, CV_32FC3, 1.0 / 255.0);
    cv::cvtColor(m.unit, m.hsv, cv::COLOR_RGB2HSV);
}

void BM_OpenCV_ComparableWork(benchmark::State& state, bool fresh) {
    const BenchPicture& p = uhdPicture();
    const cv::Mat r = wrap(p, p.planes.r), g = wrap(p, p.planes.g), b = wrap(p, p.planes.b);
    Images kept;
    comparableWork(r, g, b, kept);
    for (auto _ : state) {
        Images images;
        Images& m = fresh ? images : kept;
        comparableWork(r, g, b, m);
        benchmark::DoNotOptimize(m.gy.data);
        benchmark::DoNotOptimize(m.hsv.data);
    }
}

}  // namespace

void registerOpenCvRun() {
    cv::setNumThreads(1);
    benchmark::RegisterBenchmark("BM_OpenCV_FreshImages", BM_OpenCV_ComparableWork, true)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_OpenCV_KeptImages", BM_OpenCV_ComparableWork, false)
        ->Unit(benchmark::kMillisecond);
}

}  // namespace wex::bench
