#include "core/NhanVideoDoDang.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSet>
#include <cmath>
#include <exception>

#include "core/BoDieuPhoi.h"
#include "core/DocVideo.h"
#include "core/KiemTraVideo.h"
#include "store/BanGhiVideo.h"
#include "store/DinhDangISO.h"
#include "store/DinhDangNgay.h"
#include "store/DonHang.h"
#include "store/DongHo.h"
#include "store/KhoDuLieu.h"
#include "store/KhoNen.h"
#include "store/NhatKy.h"
#include "store/TienIch.h"

namespace {

// One "rec_start" with a usable time: what the file it named is called, or what that name is made of.
struct DongBatDau {
    QString maAnToan;
    bool laHoan = false;
    QDateTime luc;  // UTC
    QString tep;    // the file's name, from the line's "file"; empty in lines written before the line carried it
};

// A recording the journal started and never closed, with its start line's place in NhatKyDoc::batDau.
struct DoDangNoi {
    NhanVideoDoDang::DoDang dd;
    qsizetype dongBatDau = -1;
    qsizetype lanChay = 0;  // how many "app_start" lines came before it
};

struct NhatKyDoc {
    QList<DoDangNoi> doDang;
    // File names a "rec_hong" line has already judged.
    QSet<QString> tepDaHong;
    QList<DongBatDau> batDau;
    // For each "app_start", whether it says the run before it closed the program normally.
    QList<bool> lanTruocDong;
};

QString tenAnToan(const QString& ma) {
    return tenTepAnToan(ma, KhoDuLieu::kMaTrongTenTep);
}

// Whether a file named at `gioTen` may belong to a recording journalled at `gioDong`: both are whole seconds
// and the name is taken just before the line; one second of slack covers a clock set back between the two.
bool cungLanQuay(const QDateTime& gioTen, const QDateTime& gioDong) {
    const qint64 lech = gioTen.msecsTo(gioDong);
    return lech >= -1000 && lech <= NhanVideoDoDang::kLechToiDaMs;
}

// The parts of a name this program gives a recording's file: [HOAN__]code__yyyy-MM-dd_HH-mm-ss[-n].mp4.
struct TenTep {
    bool laHoan = false;
    QString ma;
    QDateTime gio;  // local
    int so = 1;
};

// A name is taken only when the program's own naming, given the code and the time read from it, gives it back:
// a code it would have cleaned or cut (control characters, slashes, past the length limit), a number written
// otherwise ("-02", "- 2"), the stand-in for a missing code, or a time more than a day ahead of the clock is no
// name the program made, and nothing about such a file can be vouched for.
std::optional<TenTep> docTenTep(const QString& ten, const QDateTime& bayGio) {
    if (!ten.endsWith(QStringLiteral(".mp4"))) return std::nullopt;
    QStringView con = QStringView(ten).chopped(4);
    TenTep kq;
    if (con.startsWith(u"HOAN__")) {
        kq.laHoan = true;
        con = con.mid(6);
    }
    const qsizetype tach = con.lastIndexOf(u"__");
    if (tach <= 0) return std::nullopt;
    kq.ma = con.left(tach).toString();
    QStringView duoi = con.mid(tach + 2);
    constexpr qsizetype kDaiGio = 19;  // yyyy-MM-dd_HH-mm-ss
    if (duoi.size() < kDaiGio) return std::nullopt;
    kq.gio = QDateTime::fromString(duoi.left(kDaiGio).toString(), QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
    if (!kq.gio.isValid()) return std::nullopt;
    if (duoi.size() > kDaiGio) {
        bool ok = false;
        if (duoi[kDaiGio] != u'-') return std::nullopt;
        kq.so = duoi.mid(kDaiGio + 1).toInt(&ok);
        if (!ok || kq.so < 2) return std::nullopt;
    }
    if (kq.ma == KhoDuLieu::kMaTrongTenTep || kq.gio > bayGio.addDays(1)) return std::nullopt;
    const QString lai = KhoDuLieu::tenGocVideo(kq.ma, kq.gio, kq.laHoan) +
                        (kq.so > 1 ? u'-' + QString::number(kq.so) : QString()) + QStringLiteral(".mp4");
    if (lai != ten) return std::nullopt;
    return kq;
}

NhatKyDoc docNhatKy(const NhatKy& nhatKy) {
    NhatKyDoc kq;
    std::optional<DoDangNoi> dangMo;
    // Where this run's recordings begin in the list: those before were left by earlier runs.
    qsizetype dauLanChay = 0;
    const auto dongLai = [&] {
        if (dangMo) kq.doDang.append(*dangMo);
        dangMo.reset();
    };
    nhatKy.docSuKien({"app_start", "rec_start", "rec_finish", "rec_hong"}, [&](const NhatKy::SuKienDoc& sk) {
        const QString suKien = sk.ten();
        if (suKien == QStringLiteral("app_start")) {
            dongLai();
            dauLanChay = kq.doDang.size();
            kq.lanTruocDong.append(sk.coChiTiet() &&
                                   sk.chiTiet(NhanVideoDoDang::kKhoaLanTruoc) == NhanVideoDoDang::kLanTruocDong);
            return;
        }
        if (!sk.coChiTiet()) return;
        const QString ma = sk.chiTiet("code");
        if (suKien == QStringLiteral("rec_start")) {
            const auto luc = sk.luc();
            const QString kind = sk.chiTiet("kind");
            dongLai();
            if (!luc) return;
            kq.batDau.append({tenAnToan(ma), kind == QStringLiteral("return"), luc->toUTC(),
                              QFileInfo(sk.chiTiet("file")).fileName()});
            if (!loaiVideoTuGiaTri(kind)) return;
            dangMo = DoDangNoi{
                {ma, sk.chiTiet("orderId"), kind, luc->toUTC()}, kq.batDau.size() - 1, kq.lanTruocDong.size()};
            return;
        }
        // A "rec_finish" or a "rec_hong": its recording is closed.
        if (suKien == QStringLiteral("rec_hong")) {
            const QString tepHong = QFileInfo(sk.chiTiet("file")).fileName();
            if (!tepHong.isEmpty()) kq.tepDaHong.insert(tepHong);
        }
        const auto boDauTien = [&](qsizetype tu) {
            for (qsizetype i = tu; i < kq.doDang.size(); ++i) {
                if (kq.doDang[i].dd.ma == ma) {
                    kq.doDang.removeAt(i);
                    return true;
                }
            }
            return false;
        };
        // A recording is finished behind the next one's start, and stops are closed in the order they stopped:
        // the earliest of this run still unclosed is the one this line closes, before a later one of its code.
        if (boDauTien(dauLanChay)) return;
        if (dangMo && dangMo->dd.ma == ma) {
            dangMo.reset();
            return;
        }
        // Written by this step at an earlier start, which works through them oldest first.
        boDauTien(0);
    });
    dongLai();
    // A recording left open in a run that then closed the program normally was not cut short by a stop: its save
    // failed (a full disk, a record the store refused) and the program went on.
    for (DoDangNoi& d : kq.doDang) d.dd.luuHong = d.lanChay < kq.lanTruocDong.size() && kq.lanTruocDong[d.lanChay];
    return kq;
}

// A file the program named, found in its day's folder.
struct TepTimThay {
    QString duongDan;
    QString ten;
    TenTep phan;
};

QString khoaTep(bool laHoan, const QString& maAnToan) {
    return (laHoan ? QStringLiteral("H:") : QStringLiteral("D:")) + maAnToan;
}

}  // namespace

QList<NhanVideoDoDang::DoDang> NhanVideoDoDang::timTrongNhatKy(const NhatKy& nhatKy) {
    QList<DoDang> ra;
    for (const DoDangNoi& d : docNhatKy(nhatKy).doDang) ra.append(d.dd);
    return ra;
}

NhanVideoDoDang::KetQua NhanVideoDoDang::chay(KhoDuLieu& kho, const DongHo& dongHo,
                                              const std::function<void(const BanGhiVideo&)>& khiLuuXong) {
    KhoNen nen = kho.khoNen();
    return chay(nen, dongHo, [&](const BanGhiVideo& bg) {
        kho.datVideo(bg);
        if (khiLuuXong) khiLuuXong(bg);
    });
}

NhanVideoDoDang::KetQua NhanVideoDoDang::chay(KhoNen& kho, const DongHo& dongHo,
                                              const std::function<void(const BanGhiVideo&)>& khiLuuXong,
                                              const KhiKiemTep& khiKiemTep) {
    KetQua kq;
    const NhatKyDoc nk = docNhatKy(kho.nhatKy());
    QSet<QString> daCo = nk.tepDaHong;
    for (const BanGhiVideo& v : kho.videoTheoId()) {
        daCo.insert(v.fileName);
        daCo.insert(QFileInfo(v.filePath).fileName());
    }

    // Every file the program named, in its day's folder, by kind and code.
    const QDateTime bayGio = thoiDiemQt(dongHo.gioThuc());
    QHash<QString, QList<TepTimThay>> theoMa;
    QHash<QString, QString> duongDanTheoTen;
    QList<TepTimThay> tatCa;
    {
        QDirIterator it(kho.thuMucVideo(), {QStringLiteral("*.mp4")}, QDir::Files | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        const QDir goc(kho.thuMucVideo());
        while (it.hasNext()) {
            const QFileInfo fi(it.next());
            if (fi.isSymLink() || !fi.isFile()) continue;
            const auto ten = docTenTep(fi.fileName(), bayGio);
            if (!ten || goc.relativeFilePath(fi.path()) != dinhDangThuMucNgay().dinhDang(ten->gio)) continue;
            const TepTimThay t{fi.filePath(), fi.fileName(), *ten};
            theoMa[khoaTep(ten->laHoan, ten->ma)].append(t);
            duongDanTheoTen.insert(t.ten, t.duongDan);
            tatCa.append(t);
        }
    }

    // Each start line explains one file, its own: the one it names, or, for a line that names none, the newest file
    // of its kind and code named at most a minute before it that no later line took. A start of the same label a few
    // seconds later never explains an earlier recording's file away.
    QList<std::optional<QString>> tepCuaDong(nk.batDau.size());
    QSet<QString> daGiaiThich;
    for (qsizetype i = 0; i < nk.batDau.size(); ++i) {
        const DongBatDau& bd = nk.batDau[i];
        if (bd.tep.isEmpty()) continue;
        daGiaiThich.insert(bd.tep);
        if (const auto it = duongDanTheoTen.constFind(bd.tep); it != duongDanTheoTen.cend()) tepCuaDong[i] = *it;
    }
    for (qsizetype i = nk.batDau.size() - 1; i >= 0; --i) {
        const DongBatDau& bd = nk.batDau[i];
        if (!bd.tep.isEmpty()) continue;
        const auto cungMa = theoMa.constFind(khoaTep(bd.laHoan, bd.maAnToan));
        if (cungMa == theoMa.cend()) continue;
        const TepTimThay* tot = nullptr;
        for (const TepTimThay& t : *cungMa) {
            if (daGiaiThich.contains(t.ten) || !cungLanQuay(t.phan.gio.toUTC(), bd.luc)) continue;
            if (!tot || std::pair(t.phan.gio, t.phan.so) > std::pair(tot->phan.gio, tot->phan.so)) tot = &t;
        }
        if (!tot) continue;
        daGiaiThich.insert(tot->ten);
        tepCuaDong[i] = tot->duongDan;
    }

    // Judges one file and writes what a clean stop would have: its record, or "rec_hong" when it does not play.
    const auto nhan = [&](const DoDang& dd, const QString& duongDan, const QString& nguon, int& soGiu) {
        if (kho.laTepLanNay(duongDan) || (khiKiemTep && !khiKiemTep(duongDan))) return;
        if (const auto loi = KiemTraVideo::kiemTra(duongDan)) {
            kho.ghiNhatKy(
                QStringLiteral("rec_hong"),
                {{QStringLiteral("code"), dd.ma}, {QStringLiteral("vi"), *loi}, {QStringLiteral("file"), duongDan}});
            ++kq.soHong;
            return;
        }
        const DocVideo video(duongDan);
        const std::optional<VanTayTep> vanTay = sha256CuaTep(duongDan);
        if (!video.moDuoc() || !vanTay || vanTay->bytes < 1) {
            ++kq.soLoi;
            return;
        }

        BanGhiVideo bg;
        bg.id = BanGhiVideo::taoId(dongHo);
        bg.kind = dd.kind;
        bg.code = dd.ma;
        if (!dd.orderId.isEmpty()) {
            bg.orderId = dd.orderId;
            const auto it = kho.donTheoId().constFind(dd.orderId);
            if (it != kho.donTheoId().constEnd()) bg.ganDon(it.value());
        }
        bg.serials = QStringList();
        bg.filePath = duongDan;
        bg.fileName = QFileInfo(duongDan).fileName();
        bg.bytes = vanTay->bytes;
        bg.sha256 = vanTay->sha256;
        const double giay = video.thoiLuong();
        bg.startedAt = dinhDangISO().dinhDang(dd.batDau);
        bg.endedAt = dinhDangISO().dinhDang(dd.batDau.addMSecs(qint64(std::llround(giay * 1000))));
        bg.durationSec = std::max<qint64>(0, std::llround(giay));
        bg.resolution = video.rong() > 0 && video.cao() > 0 ? QStringLiteral("%1x%2").arg(video.rong()).arg(video.cao())
                                                            : QString();
        // The camera and the shop's name on the caption are not known: the frames themselves show the caption.
        bg.keepForever = false;
        bg.deleted = false;
        bg.invalid = false;
        bg.foundAt = dinhDangISO().dinhDang(dongHo.gioThuc());
        bg.foundFrom = nguon;
        try {
            kho.ghiBanGhiVideo(bg);
        } catch (const std::exception& e) {
            qWarning("Không ghi được bản ghi cho video quay dở %s: %s", qPrintable(duongDan), qPrintable(moTaLoi(e)));
            ++kq.soLoi;
            return;
        }
        BoDieuPhoi::congBoDaLuu(kho, bg, khiLuuXong);
        ++soGiu;
    };
    for (const DoDangNoi& d : nk.doDang) {
        const std::optional<QString>& tep = tepCuaDong[d.dongBatDau];
        if (!tep || daCo.contains(QFileInfo(*tep).fileName())) continue;
        nhan(d.dd, *tep, kNguonDongBatDau, d.dd.luuHong ? kq.soLuuHong : kq.soGiu);
    }

    // A file whose "rec_start" never reached the disk (its sync failed, or the power went during it): named by
    // this program, in its day's folder, and explained by no record and no journal line. Its code and its time
    // are taken from its name.
    for (const TepTimThay& t : tatCa) {
        if (daCo.contains(t.ten) || daGiaiThich.contains(t.ten)) continue;
        const std::optional<DonHang> don = kho.donTheoMa(t.phan.ma);
        const DoDang dd{t.phan.ma, don ? don->id : QString(),
                        t.phan.laHoan ? QStringLiteral("return") : QStringLiteral("pack"), t.phan.gio.toUTC()};
        nhan(dd, t.duongDan, kNguonTenTep, kq.soKhongDong);
    }
    return kq;
}

std::optional<QString> NhanVideoDoDang::thongBao(const KetQua& kq) {
    QStringList cau;
    if (kq.soGiu > 0)
        cau << QStringLiteral("Đã giữ lại %1 video quay dở lúc phần mềm bị dừng ngang — tra theo mã như video thường.")
                   .arg(kq.soGiu);
    if (kq.soLuuHong > 0)
        cau << QStringLiteral(
                   "Đã giữ lại %1 video mà lần chạy trước không lưu được bản ghi (ổ đĩa đầy hoặc lỗi ghi) — "
                   "tra theo mã như video thường.")
                   .arg(kq.soLuuHong);
    if (kq.soKhongDong > 0)
        cau << QStringLiteral("Đã giữ lại %1 video tìm thấy trong thư mục videos mà nhật ký không có dòng bắt đầu "
                              "quay — mã và giờ lấy theo tên file, tra theo mã như video thường.")
                   .arg(kq.soKhongDong);
    if (kq.soHong > 0)
        cau << QStringLiteral("%1 video quay dở không mở được, file vẫn để nguyên trong thư mục videos.")
                   .arg(kq.soHong);
    if (kq.soLoi > 0)
        cau << QStringLiteral("%1 video quay dở chưa ghi được bản ghi, sẽ thử lại ở lần mở sau.").arg(kq.soLoi);
    if (cau.isEmpty()) return std::nullopt;
    return cau.join(u' ');
}
