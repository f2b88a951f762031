// Start-up on a data folder holding a busy day's expired videos (600 files with their records, 61 days old, for a
// retention of 60 days) and four recordings left without their journal line, on a disk whose every sync takes
// 0, 0.2 and 1.0 s (a busy USB drive, an SD card): the GUI thread's longest stall from the start of the sequence
// until the work behind the desk is done, beside the same start without delay; with the time that work took, the
// syncs of the data folder it waited for, and the machine's load. The files are 64 KiB each, so what is measured
// is the syncs and the file system's bookkeeping, not the freeing of gigabytes.
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

#include "DoDungGui.h"
#include "LoiNhapXuatGia.h"
#include "TienTrinh.h"
#include "common/ChoDen.h"
#include "core/CaiDat.h"
#include "core/CameraEngine.h"
#include "core/CumDieuPhoi.h"
#include "core/KhoiDong.h"
#include "core/TiengBao.h"
#include "core/TrangThaiApp.h"
#include "core/ViecNenKhoiDong.h"
#include "gia/core/DauRaAmThanhGia.h"
#include "gia/core/KhoKhoaBoNho.h"
#include "store/BanGhiVideo.h"
#include "store/KhoDuLieu.h"
#include "store/NhatKy.h"

namespace {

constexpr int kSoVideoCu = 600;
constexpr int kSoTepTimThay = 4;

struct KetQua {
    qint64 dungLauNhatMs = 0;
    qint64 xongMs = 0;
    int soDongBo = 0;
    qint64 soFileXoa = 0;
    qint64 soVideoNhan = 0;
};

// The folder as an earlier run left it: the expired videos with their records, and the found files.
void gieo(const QString& goc, const QString& mau) {
    KhoDuLieu kho(goc);
    kho.moKho();
    kho.napTatCa(8);
    const QDateTime cu = QDateTime::currentDateTime().addDays(-61);
    const QString ngay = kho.thuMucVideo() + u'/' + cu.toString(QStringLiteral("yyyy/MM/dd"));
    QDir().mkpath(ngay);
    const QByteArray noiDung(64 * 1024, 'v');
    QByteArray dong;
    for (int i = 0; i < kSoVideoCu; ++i) {
        BanGhiVideo v;
        v.id = QStringLiteral("cu%1").arg(i);
        v.code = QStringLiteral("SPXCU%1").arg(i, 5, 10, QChar(u'0'));
        v.bytes = noiDung.size();
        v.startedAt = v.endedAt = cu.addSecs(i * 40).toUTC().toString(Qt::ISODate);
        v.filePath = ngay + u'/' + v.code + QStringLiteral("__") +
                     cu.addSecs(i * 40).toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")) + QStringLiteral(".mp4");
        v.fileName = QFileInfo(v.filePath).fileName();
        QFile f(v.filePath);
        if (f.open(QIODevice::WriteOnly)) f.write(noiDung);
        dong += v.thanhDong() + '\n';
    }
    QFile banGhi(kho.thuMucBanGhiVideo() + QStringLiteral("/recordings-") +
                 QDate::currentDate().toString(QStringLiteral("yyyy-MM")) + QStringLiteral(".jsonl"));
    if (banGhi.open(QIODevice::WriteOnly)) banGhi.write(dong);
    const QDateTime luc = QDateTime::currentDateTime().addDays(-1);
    const QString thuMucTim = kho.thuMucVideo() + u'/' + luc.toString(QStringLiteral("yyyy/MM/dd"));
    QDir().mkpath(thuMucTim);
    for (int i = 0; i < kSoTepTimThay; ++i)
        QFile::copy(mau, thuMucTim + QStringLiteral("/SPXTIM%1__").arg(i) +
                             luc.addSecs(i * 90).toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")) + QStringLiteral(".mp4"));
}

KetQua chay(std::chrono::milliseconds tre, const QString& mau) {
    QTemporaryDir tam;
    const QString goc = tam.filePath(QStringLiteral("goc"));
    gieo(goc, mau);
    CaiDat caiDat(tam.filePath(QStringLiteral("korvane.ini")), std::make_shared<KhoKhoaBoNho>());
    caiDat.setThuMucGoc(goc);
    caiDat.setSoNgayGiu(60);
    caiDat.setDaChonSoNgayGiu(true);
    TrangThaiApp trangThai;
    KhoiDong::DichVu dv;
    dv.docQuyenCamera = [] { return TrangThaiApp::QuyenCamera::biTuChoi; };
    dv.in = [](const QString&) {};
    dv.taoDieuPhoi = [](KhoDuLieu& kho, CaiDat& cd) {
        return CumDieuPhoi::taoQuanh(kho, cd, std::make_unique<CameraEngine>(),
                                     std::make_unique<TiengBao>(std::make_unique<DauRaAmThanhGia>()));
    };
    KhoiDong kd(trangThai, caiDat, dv);
    LoiNhapXuatGia::tatHet();
    if (tre.count() > 0) LoiNhapXuatGia::chamKhiDongBo(QFileInfo(goc).canonicalFilePath().toStdString(), tre);

    KetQua kq;
    qint64 soNhan = 0;
    QElapsedTimer dong;
    dong.start();
    DoDungGui dung;
    kd.chay();
    choDen([&] { return trangThai.viecNen() != nullptr; }, 600000);
    QObject::connect(trangThai.viecNen(), &ViecNenKhoiDong::daNhanVideo,
                     [&](const NhanVideoDoDang::KetQua& n) { soNhan = n.soGiu + n.soKhongDong; });
    choDen([&] { return !trangThai.viecNen()->dangChay(); }, 600000);
    dung.ghiNhan();
    dung.dung();
    kq.xongMs = dong.elapsed();
    kq.dungLauNhatMs = dung.lonNhat();
    kq.soDongBo = LoiNhapXuatGia::soLanDongBoCham();
    kq.soVideoNhan = soNhan;
    trangThai.kho()->nhatKy().docSuKien({"cleanup"}, [&](const NhatKy::SuKienDoc& sk) {
        kq.soFileXoa += sk.chiTiet("soFile").toLongLong();
    });
    LoiNhapXuatGia::tatHet();
    return kq;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir tam;
    const QString mau = tam.filePath(QStringLiteral("mau.mp4"));
    QProcess ff;
    ff.start(QStringLiteral("ffmpeg"),
             {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=1280x720:rate=30", "-t", "20", "-c:v", "libx264",
              "-preset", "ultrafast", "-g", "30", "-movflags", "frag_keyframe+empty_moov+default_base_moof", mau});
    if (!ff.waitForFinished(120000) || ff.exitCode() != 0) {
        std::fprintf(stderr, "ffmpeg could not make the found recordings\n");
        return 1;
    }
    std::printf("start-up: %d expired videos of 64 KiB, %d found 20 s recordings; load before: %s\n", kSoVideoCu,
                kSoTepTimThay, taiHeThong().constData());
    std::printf("%-16s %16s %14s %10s %12s %12s\n", "sync delay", "longest stall", "work done", "syncs", "removed",
                "taken in");
    for (const int ms : {0, 200, 1000}) {
        const KetQua kq = chay(std::chrono::milliseconds(ms), mau);
        std::printf("%-16s %13lld ms %11lld ms %10d %12lld %12lld   load %s\n",
                    (QByteArray::number(ms) + " ms").constData(), static_cast<long long>(kq.dungLauNhatMs),
                    static_cast<long long>(kq.xongMs), kq.soDongBo, static_cast<long long>(kq.soFileXoa),
                    static_cast<long long>(kq.soVideoNhan), taiHeThong().constData());
    }
    return 0;
}
