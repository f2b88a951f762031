// How long the desk's GUI thread is held while one sync writes 5,000 orders: the engine appends the
// whole fetch from its worker thread with one sync to disk and only indexes on the GUI thread. Beside
// it, the same orders put in the plain way, order by order on the GUI thread, one fsync each.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <cstdio>

#include "DonThuong.h"
#include "core/CaiDat.h"
#include "gia/core/KhoKhoaBoNho.h"
#include "gia/sources/NguonDonKichBan.h"
#include "gia/store/DonVaoKho.h"
#include "gia/store/DongHoGia.h"
#include "nentang/BangNenTang.h"
#include "sources/BoDongBo.h"
#include "store/KhoDuLieu.h"

namespace {

constexpr int kSoDon = 5000;

QList<DonHang> taoDon(int lo) {
    QList<DonHang> ds;
    for (int i = 0; i < kSoDon; ++i) {
        ds << donThuong(QStringLiteral("%1-%2").arg(lo).arg(i), i, QStringLiteral("GHN%1%2").arg(lo).arg(i));
    }
    return ds;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir tam;
    DongHoGia dongHo;
    dongHo.datGiayThuc(1'765'357'200);
    KhoDuLieu kho(tam.path() + QStringLiteral("/goc"), &dongHo);
    kho.napTatCa(8);
    auto khoKhoa = std::make_shared<KhoKhoaBoNho>();
    khoKhoa->muc.insert(dichVuKhoaNguon(QStringLiteral("haravan"), QStringLiteral("token")), QStringLiteral("t"));
    CaiDat caiDat(tam.path() + QStringLiteral("/korvane.ini"), khoKhoa);

    // The engine's way, measured as the longest gap between ticks of a 1 ms GUI-thread timer.
    BoDongBo::CauHinh ch;
    ch.dongHo = &dongHo;
    ch.taoNguon = [](const QString&, const DocKhoa&, const MoiTruongNguon&) {
        auto n = std::make_unique<NguonDonKichBan>();
        n->khiLayDon = [](const QString&, const NhanTienDo&) { return taoDon(1); };
        return n;
    };
    BoDongBo dongBo(kho, caiDat, ch);
    QElapsedTimer dongHoNhip;
    qint64 truoc = 0, giuLauNhat = 0;
    QTimer nhip;
    nhip.setInterval(1);
    nhip.setTimerType(Qt::PreciseTimer);
    int soNhip = 0;
    QObject::connect(&nhip, &QTimer::timeout, [&] {
        const qint64 bayGio = dongHoNhip.nsecsElapsed();
        ++soNhip;
        giuLauNhat = std::max(giuLauNhat, bayGio - truoc);
        truoc = bayGio;
    });
    bool xong = false;
    QElapsedTimer tong;
    tong.start();
    dongHoNhip.start();
    nhip.start();
    dongBo.dongBo(false, [&] { xong = true; });
    while (!xong) app.processEvents(QEventLoop::WaitForMoreEvents, 5);
    // A few more ticks so a hold at the very end is seen too.
    QElapsedTimer duoi;
    duoi.start();
    while (duoi.elapsed() < 20) app.processEvents(QEventLoop::WaitForMoreEvents, 5);
    const double giayTong = tong.nsecsElapsed() / 1e9;
    nhip.stop();
    std::printf("%-52s %9.1f ms longest GUI-thread hold (%d orders, whole run %.2f s, %s)\n",
                "sync engine: one append + one fsync, off the GUI thread", giuLauNhat / 1e6, kSoDon, giayTong,
                qUtf8Printable(dongBo.trangThai()));
    std::printf("  (%d timer ticks observed; %lld orders indexed)\n", soNhip,
                static_cast<long long>(kho.donTheoId().size()));

    // Reference: the same orders put in one by one on the GUI thread, each its own append, fsync and index.
    const QList<DonHang> ds = taoDon(2);
    QElapsedTimer tungDon;
    tungDon.start();
    for (const DonHang& d : ds) donVaoKho(kho, d);
    std::printf("%-52s %9.1f ms GUI-thread hold (%d orders)\n", "reference: one fetch per order",
                tungDon.nsecsElapsed() / 1e6, kSoDon);
    std::printf("target: under 100 ms\n");
    return 0;
}
