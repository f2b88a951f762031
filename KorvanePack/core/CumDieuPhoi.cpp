#include "core/CumDieuPhoi.h"

#include "core/CaiDat.h"
#include "core/CameraEngine.h"
#include "core/DauRaAmThanh.h"
#include "core/TiengBao.h"
#include "core/TiengBaoQuaCong.h"

namespace {

// The program's edges, released in the reverse of this order: the sound port first, the engine last.
struct ThietBi {
    std::unique_ptr<CameraEngine> engine;
    std::unique_ptr<TiengBao> tieng;
    std::unique_ptr<TiengBaoQuaCong> congTieng;
};

}  // namespace

CumDieuPhoi::CumDieuPhoi(KhoDuLieu& kho, CaiDat& caiDat, BoDieuPhoi::PhuThuoc phuThuoc, std::shared_ptr<void> giu)
    : giu_(std::move(giu)),
      camera_(phuThuoc.camera),
      dieuPhoi_(std::make_unique<BoDieuPhoi>(kho, caiDat, std::move(phuThuoc))) {}

std::shared_ptr<CumDieuPhoi> CumDieuPhoi::taoQuanh(KhoDuLieu& kho, CaiDat& caiDat, std::unique_ptr<CameraEngine> camera,
                                                   std::unique_ptr<TiengBao> tieng, DongHo* dongHo, HenGio* henGio) {
    auto tb = std::make_shared<ThietBi>();
    tb->engine = std::move(camera);
    tb->tieng = std::move(tieng);
    CameraEngine* engine = tb->engine.get();
    TiengBao* t = tb->tieng.get();
    // The volume is copied only here; the on/off switch is followed below.
    t->setBat(caiDat.batTieng());
    t->setAmLuong(static_cast<float>(caiDat.amLuong()));
    engine->datBitrateChoSan(caiDat.bitrateKbps());
    engine->batXemTruoc();
    tb->congTieng = std::make_unique<TiengBaoQuaCong>(*t);
    BoDieuPhoi::PhuThuoc pt;
    pt.camera = engine;
    pt.tieng = tb->congTieng.get();
    pt.dongHo = dongHo;
    pt.henGio = henGio;
    auto cum = std::make_shared<CumDieuPhoi>(kho, caiDat, std::move(pt), std::move(tb));
    BoDieuPhoi* dp = cum->dieuPhoi_.get();
    // The sound switch is followed at once, so the very next cue obeys it; the player outlives the coordinator.
    QObject::connect(&caiDat, &CaiDat::batTiengChanged, dp, [t, &caiDat] { t->setBat(caiDat.batTieng()); });
    engine->datNhan(caiDat.tenShop(), QString());
    QObject::connect(&caiDat, &CaiDat::bitrateKbpsChanged, dp,
                     [engine, &caiDat] { engine->datBitrateChoSan(caiDat.bitrateKbps()); });
    return cum;
}

CumDieuPhoi::~CumDieuPhoi() = default;

CongTiengBao& CumDieuPhoi::tieng() const {
    return dieuPhoi_->congTieng();
}
