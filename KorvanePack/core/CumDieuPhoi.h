#pragma once

#include <memory>

#include "core/BoDieuPhoi.h"

class CaiDat;
class CameraEngine;
class CongTiengBao;
class DongHo;
class HenGio;
class KhoDuLieu;
class TiengBao;

// The recording coordinator together with the camera and the sound player it works with. What it owns it
// releases in one order, the coordinator first, the sound player next, the camera engine last, so nothing the
// coordinator holds goes before it.
class CumDieuPhoi {
public:
    // The coordinator over the edges it is handed. What they are made of comes in giu when the cluster is to keep
    // it, released after the coordinator; none when the caller keeps the edges alive longer than the cluster.
    CumDieuPhoi(KhoDuLieu& kho, CaiDat& caiDat, BoDieuPhoi::PhuThuoc phuThuoc, std::shared_ptr<void> giu = {});
    // The program's: the coordinator around the camera engine and sound player it is given, with the relay that
    // carries the engine's raw frames to the previews, both started from the settings (caption, bitrate, sound
    // switch and volume). No clock or timer given means the system ones.
    static std::shared_ptr<CumDieuPhoi> taoQuanh(KhoDuLieu& kho, CaiDat& caiDat, std::unique_ptr<CameraEngine> camera,
                                                 std::unique_ptr<TiengBao> tieng, DongHo* dongHo = nullptr,
                                                 HenGio* henGio = nullptr);
    ~CumDieuPhoi();
    CumDieuPhoi(const CumDieuPhoi&) = delete;
    CumDieuPhoi& operator=(const CumDieuPhoi&) = delete;

    BoDieuPhoi& dieuPhoi() const { return *dieuPhoi_; }
    // The camera the coordinator records from, the one the screens show and open.
    CongCamera& camera() const { return *camera_; }
    // The sound port the coordinator cues on, for whatever must sound like it (the editor of saved records).
    CongTiengBao& tieng() const;

private:
    // Released in the reverse of this order: the coordinator first, what its edges are made of after it.
    std::shared_ptr<void> giu_;
    CongCamera* camera_ = nullptr;
    std::unique_ptr<BoDieuPhoi> dieuPhoi_;
};
