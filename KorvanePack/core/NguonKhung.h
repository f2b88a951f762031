#pragma once

#include <QImage>
#include <QString>
#include <chrono>
#include <functional>

// An open stream of camera frames. Frames arrive on the source's own thread as RGB32 images
// (BGRA bytes in memory) stamped with the steady time at which they were captured. A receiver that is
// behind may hold the source up, but no longer than until the frame is kTreToiDa old: a webcam's driver
// keeps capturing into its ring of buffers meanwhile, so the frames behind it are not lost, only late.
// `xam` is the frame's luma as the decoder produced it (Grayscale8, read-only; a planar format's own plane
// shared with the decoder, packed YUYV's taken out of the frame), or null when the source has none (RGB):
// the barcode reader wants nothing else.
class NguonKhung {
public:
    using NhanKhung = std::function<void(QImage anh, QImage xam, std::chrono::steady_clock::time_point luc)>;
    // Called once, on the source's thread, when the stream ends by itself (a webcam unplugged, a graph
    // that ran out); never after dung().
    using KhiNgung = std::function<void(const QString& lyDo)>;

    // How late a frame may be handed on: about what a webcam's driver holds in its ring of buffers (uvcvideo
    // allows 32, a second at 30 frames per second). A frame older than that is one a camera would have lost.
    static constexpr std::chrono::milliseconds kTreToiDa{1000};

    virtual ~NguonKhung() = default;
    virtual void batDau(NhanKhung nhan, KhiNgung khiNgung = {}) = 0;
    // Returns once no more frames will be delivered.
    virtual void dung() = 0;
    virtual QString ten() const = 0;
    // Nominal frames per second, used to size the encoder's keyframe interval.
    virtual double tocDoKhung() const = 0;
};
