// The same operations in OpenCV, on the same frames: our planes wrapped in place
// (rows of w + 1 bytes) where OpenCV takes planes, the interleaved copy where it
// takes pixels. Borders replicate, as the library's edges clamp.
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <memory>

#include "bench_common.h"

namespace wex::bench {

namespace {

// Wraps the plane's storage without copying: h rows of w bytes with a step of w + 1. The extra
// column and row stay outside the view, and OpenCV's writes land in the frame's own planes.
cv::Mat plane(const Frame& f, std::vector<uint8_t>& p) {
    return cv::Mat(f.h, f.w, CV_8UC1, p.data(), static_cast<size_t>(f.stride()));
}

cv::Mat floatPlane(const Frame& f, std::vector<float>& p) {
    // Does the same for floats; the step is in bytes, 4 * (w + 1).
    return cv::Mat(f.h, f.w, CV_32FC1, p.data(), static_cast<size_t>(f.stride()) * sizeof(float));
}

struct Planes3 {
    // Holds the source, output and work planes of one frame. Each closure holds it through a
    // shared_ptr, so every registered copy refers to the same headers.
    cv::Mat s[3], d[3], work[3];
};

Planes3 planesOf(Frame& f) {
    return {{plane(f, f.r), plane(f, f.g), plane(f, f.b)},
            {plane(f, f.dr), plane(f, f.dg), plane(f, f.db)},
            {plane(f, f.wr), plane(f, f.wg), plane(f, f.wb)}};
}

// The library's normalised blur weights as a full 65-tap kernel.
cv::Mat gaussKernel() {
    const std::vector<float>& w = gaussWeights();
    const int c = static_cast<int>(w.size()) - 1;
    // total = w[0] + 2 * (w[1] + ... + w[32]), the sum of the mirrored taps, so the kernel sums to
    // 1.
    double total = w[0];
    for (int i = 1; i <= c; ++i)
        total += 2.0 * w[i];
    cv::Mat k(1, 2 * c + 1, CV_32F);
    // Tap i + c holds w[|i|], so both ends hold w[32] and the middle holds w[0].
    for (int i = -c; i <= c; ++i)
        k.at<float>(0, i + c) = static_cast<float>(w[std::abs(i)] / total);
    return k;
}

// The warp of the library's transform (pixel centres at +0.5) as OpenCV's forward
// matrix (pixel centres at whole numbers).
cv::Mat warpMatrix(const Frame& f) {
    const double k = kWarp.scale / 100.0, t = kWarp.angle * CV_PI / 180.0;
    const double a = k * std::cos(t), b = k * std::sin(t);
    const double cx = f.w / 2.0, cy = f.h / 2.0;
    // The offsets send the source point (cx - 0.5, cy - 0.5), the frame centre in OpenCV's pixel
    // coordinates, to (cx - 0.5 + tx, cy - 0.5 + ty). Every other point is scaled and turned about
    // that centre, with a ≈ 0.779 and b = 0.45 for kWarp.
    const double ox = cx + kWarp.tx - 0.5 + (a * (0.5 - cx) - b * (0.5 - cy));
    const double oy = cy + kWarp.ty - 0.5 + (b * (0.5 - cx) + a * (0.5 - cy));
    return (cv::Mat_<double>(2, 3) << a, -b, ox, b, a, oy);
}

}  // namespace

void registerOpenCvComparisons() {
    // Holds OpenCV to one thread, to match the library's setThreadCount(1).
    cv::setNumThreads(1);
    for (Frame& f : frames()) {
        auto p = std::make_shared<Planes3>(planesOf(f));
        // The impl names start with "opencv" and the entries match the library's, which is how
        // printRatios puts them in the library's rows.
        addRun("ConvolveAlpha", f, "opencv filter2D", [p](Frame&) {
            const cv::Mat k(3, 3, CV_32F, const_cast<float*>(kSharpen));
            for (int c = 0; c < 3; ++c)
                cv::filter2D(p->s[c], p->d[c], -1, k, cv::Point(-1, -1), 0, cv::BORDER_REPLICATE);
        });
        addRun("xFastGaussPass1+2", f, "opencv sepFilter2D", [p](Frame&) {
            // Built once and shared by both frames, since it depends only on gaussWeights.
            static const cv::Mat k = gaussKernel();
            for (int c = 0; c < 3; ++c)
                cv::sepFilter2D(p->s[c], p->d[c], CV_8U, k, k, cv::Point(-1, -1), 0,
                                cv::BORDER_REPLICATE);
        });
        addRun("xFastGaussPass1+2", f, "opencv GaussianBlur", [p](Frame&) {
            // The raised cosine's standard deviation: 32 * sqrt(1/3 - 2/pi^2).
            for (int c = 0; c < 3; ++c)
                cv::GaussianBlur(p->s[c], p->d[c], cv::Size(65, 65), 11.57, 11.57,
                                 cv::BORDER_REPLICATE);
        });
        // The gradient images are allocated once per frame, outside the timed loop, and reused by
        // every call.
        auto grad = std::make_shared<std::pair<cv::Mat, cv::Mat>>(cv::Mat(f.h, f.w, CV_32F),
                                                                  cv::Mat(f.h, f.w, CV_32F));
        addRun("SobelF", f, "opencv Sobel x2+magnitude", [grad](Frame& fr) {
            const cv::Mat src = floatPlane(fr, fr.f);
            cv::Mat dst = floatPlane(fr, fr.df);
            cv::Sobel(src, grad->first, CV_32F, 1, 0, 3, 1, 0, cv::BORDER_REPLICATE);
            cv::Sobel(src, grad->second, CV_32F, 0, 1, 3, 1, 0, cv::BORDER_REPLICATE);
            // dst wraps df with matching size and type, so magnitude writes into the frame's own
            // plane.
            cv::magnitude(grad->first, grad->second, dst);
        });
        addRun("FastMedian", f, "opencv medianBlur", [p](Frame&) {
            for (int c = 0; c < 3; ++c)
                cv::medianBlur(p->s[c], p->d[c], 3);
        });
        auto hsv = std::make_shared<std::pair<cv::Mat, cv::Mat>>(cv::Mat(f.h, f.w, CV_8UC3),
                                                                 cv::Mat(f.h, f.w, CV_8UC3));
        addRun("FastHSVandRGB", f, "opencv cvtColor HSV_FULL x2", [hsv](Frame& fr) {
            // Uses the interleaved copy, whose rows are exactly w pixels; the HSV outputs are
            // allocated beforehand with the size and type cvtColor produces.
            const cv::Mat rgb(fr.h, fr.w, CV_8UC3, fr.rgb.data());
            cv::cvtColor(rgb, hsv->first, cv::COLOR_RGB2HSV_FULL);
            cv::cvtColor(hsv->first, hsv->second, cv::COLOR_HSV2RGB_FULL);
        });
        auto warped = std::make_shared<cv::Mat>(f.h, f.w, CV_8UC4);
        addRun("GoodTransform_32", f, "opencv warpAffine", [warped](Frame& fr) {
            static thread_local cv::Mat m;
            // The matrix is rebuilt on every call, inside the timed loop.
            m = warpMatrix(fr);
            const cv::Mat rgba(fr.h, fr.w, CV_8UC4, fr.rgba.data());
            // The output keeps the frame's size, and pixels that map from outside the source are
            // set to 0.
            cv::warpAffine(rgba, *warped, m, warped->size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                           cv::Scalar::all(0));
        });
    }
}

}  // namespace wex::bench
