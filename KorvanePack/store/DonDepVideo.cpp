#include "store/DonDepVideo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QUuid>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <limits>

#include "store/BanGhiVideo.h"
#include "store/DanhSachDonDep.h"
#include "store/DinhDangISO.h"
#include "store/DongHo.h"
#include "store/HangDoiTuanTu.h"
#include "store/KhoDuLieu.h"
#include "store/KhoNen.h"
#include "store/LoiTep.h"
#include "store/NhatKy.h"
#include "store/TepDongJson.h"
#include "store/TimTepVideo.h"

namespace {

// A record's byte count past this is no video's; a damaged or hostile one must not carry the sum past 64 bits.
constexpr qint64 kByteToiDa = qint64(1) << 50;

qint64 congByte(qint64 tong, qint64 them) {
    return std::min(tong + std::clamp<qint64>(them, 0, kByteToiDa), std::numeric_limits<qint64>::max() / 2);
}

qint64 mili(std::chrono::system_clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

QByteArray ten(const QString& p) {
    return QFile::encodeName(p);
}

// Anything at the path, a link to nowhere included.
bool conGiDo(const QString& duongDan) {
    struct stat st;
    return ::lstat(ten(duongDan).constData(), &st) == 0 || errno != ENOENT;
}

// Below one of the roots, by its written path: the file itself is gone, so it has no canonical path.
bool duoiThuMuc(const QString& duongDan, const QStringList& cacGoc) {
    const QString sach = QDir::cleanPath(duongDan);
    for (const QString& g : cacGoc)
        if (!g.isEmpty() && sach.startsWith(g + u'/')) return true;
    return false;
}

// A regular file (not a link) whose real place is inside the canonical videos folder: what the cleanup may remove.
bool coTheXoa(const QString& duongDan, const QString& gocThat) {
    struct stat st;
    if (gocThat.isEmpty() || ::lstat(ten(duongDan).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    return QFileInfo(duongDan).canonicalFilePath().startsWith(gocThat + u'/');
}

// Frees a file's room while keeping its name: the file stays, so until a list names it, it counts as never removed
// and a later run names and removes it as usual. A file with another link elsewhere gives no room and loses that
// copy's content too, so it is left alone.
bool lamRong(const QString& duongDan, const QString& gocThat) {
    if (!coTheXoa(duongDan, gocThat)) return false;
    const int fd = ::open(ten(duongDan).constData(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1 && st.st_size > 0 &&
                    ::ftruncate(fd, 0) == 0 && ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Whether a listed path is the record's file: where the record says, or its place below "videos/" of the data folder
// in use, for a folder copied or moved since. thuMucGoc is the folder in use.
bool laTepCuaBanGhi(const BanGhiVideo& v, const QString& tep, const QString& thuMucGoc) {
    if (QDir::cleanPath(v.filePath) == tep) return true;
    const auto viTri = viTriDuoiVideos(v.filePath);
    return viTri && QDir::cleanPath(thuMucGoc + QStringLiteral("/videos/") + *viTri) == tep;
}

QString khoaDot(const QString& lan, const QString& dot) {
    return lan + u'\n' + dot;
}

}  // namespace

// What the cleanup's thread keeps from one task to the next. Touched only by tasks on that thread.
struct DonDepVideo::TrenLuong {
    KhoNen nen;
    DanhSachDonDep danhSach;
    QStringList cacGoc;  // the videos folder as written and as it really is
    QString gocThat;
    QSet<QString> daGhi;                 // batches with their event in the journal
    QHash<QString, BanGhiVideo> banGhi;  // the records the list names, as the cleanup knows them
    qint64 mocToiThieuMs = 0;            // no record started after this is counted from the list
    std::shared_ptr<std::atomic<bool>> dung;

    // Steps 3 to 5 of a batch, over the whole list. anh: where records not known yet are looked up.
    KetQuaViec xuLyDanhSach(const QHash<QString, BanGhiVideo>* anh);
    KetQuaViec batDau(bool xoaVideo, qint64 mocMs);
    KetQuaViec chayLo(QList<BanGhiVideo> lo, const QString& lan, const QString& dot);
};

struct DonDepVideo::KetQuaViec {
    qint64 soFile = 0;
    qint64 soByte = 0;
    QStringList daDanhDau;  // records to mark deleted in memory: their files are gone
    QStringList ungVien;    // the first task's: the records to remove, oldest first
    std::optional<QString> loi;
    bool daXoaTep = false;  // a batch removed a file, so the disk has more room than before
};

DonDepVideo::KetQuaViec DonDepVideo::TrenLuong::xuLyDanhSach(const QHash<QString, BanGhiVideo>* anh) {
    KetQuaViec kq;
    const QList<DanhSachDonDep::Muc> cacMuc = danhSach.doc();
    QStringList thuTu;
    QHash<QString, QList<DanhSachDonDep::Muc>> theoDot;
    for (const DanhSachDonDep::Muc& m : cacMuc) {
        const QString k = khoaDot(m.lan, m.dot);
        if (!theoDot.contains(k)) thuTu.append(k);
        theoDot[k].append(m);
        if (anh && !banGhi.contains(m.id)) {
            const auto it = anh->constFind(m.id);
            if (it != anh->cend()) banGhi.insert(m.id, *it);
        }
    }
    QSet<QString> daDemId, daDemTep;
    QList<BanGhiVideo> danhDau;
    for (const QString& k : std::as_const(thuTu)) {
        QList<BanGhiVideo> tinh;
        qint64 soByte = 0;
        for (const DanhSachDonDep::Muc& m : theoDot.value(k)) {
            const QString tep = QDir::cleanPath(m.filePath);
            if (daDemId.contains(m.id) || daDemTep.contains(tep)) continue;
            const auto it = banGhi.constFind(m.id);
            if (it == banGhi.cend() || it->giuMai() || it->daXoa()) continue;
            if (!laTepCuaBanGhi(*it, tep, nen.thuMucGoc()) || !duoiThuMuc(tep, cacGoc) || conGiDo(tep)) continue;
            const auto batDau = docThoiGianISO(it->startedAt);
            if (!batDau || batDau->toMSecsSinceEpoch() >= mocToiThieuMs) continue;
            daDemId.insert(m.id);
            daDemTep.insert(tep);
            tinh.append(*it);
            soByte = congByte(soByte, it->bytes);
        }
        if (tinh.isEmpty()) continue;
        // Past an event that could not be written, the files are still gone: memory says so, the disk waits for
        // the list's next pass.
        if (kq.loi) {
            for (const BanGhiVideo& v : std::as_const(tinh)) kq.daDanhDau.append(v.id);
            continue;
        }
        if (!daGhi.contains(k)) {
            const qsizetype tach = k.indexOf(u'\n');
            QMap<QString, QString> chiTiet{{QStringLiteral("soFile"), QString::number(tinh.size())},
                                           {QStringLiteral("soByte"), QString::number(soByte)},
                                           {QStringLiteral("lan"), k.left(tach)}};
            if (tach + 1 < k.size()) chiTiet.insert(QStringLiteral("dot"), k.mid(tach + 1));
            if (const auto loi = nen.ghiNhatKy(QStringLiteral("cleanup"), chiTiet)) {
                kq.loi = loi;
                for (const BanGhiVideo& v : std::as_const(tinh)) kq.daDanhDau.append(v.id);
                continue;
            }
            daGhi.insert(k);
            kq.soFile += tinh.size();
            kq.soByte = congByte(kq.soByte, soByte);
        }
        for (BanGhiVideo& v : tinh) {
            v.deleted = true;
            kq.daDanhDau.append(v.id);
        }
        danhDau += tinh;
    }
    if (!danhDau.isEmpty()) {
        try {
            nen.ghiBanGhiVideo(danhDau);
            for (const BanGhiVideo& v : std::as_const(danhDau)) banGhi.insert(v.id, v);
        } catch (const LoiTep& e) {
            // The events are written: the next pass, or the next start, marks these records from the list.
            kq.loi = e.moTa();
        }
    }
    if (!kq.loi) danhSach.xoa();
    return kq;
}

DonDepVideo::KetQuaViec DonDepVideo::TrenLuong::batDau(bool xoaVideo, qint64 mocMs) {
    nen.nhatKy().docSuKien(
        {"cleanup"}, [&](const NhatKy::SuKienDoc& sk) { daGhi.insert(khoaDot(sk.chiTiet("lan"), sk.chiTiet("dot"))); });
    KetQuaViec kq = xuLyDanhSach(&nen.videoTheoId());
    if (xoaVideo && !gocThat.isEmpty()) {
        QList<std::pair<qint64, QString>> chon;
        for (const BanGhiVideo& v : nen.videoTheoId()) {
            if (v.giuMai() || v.daXoa() || v.startedAt.isEmpty() || v.filePath.isEmpty()) continue;
            const auto batDau = docThoiGianISO(v.startedAt);
            if (!batDau || batDau->toMSecsSinceEpoch() >= mocMs) continue;
            const auto tep = timTepVideo(nen.thuMucGoc(), v.filePath);
            if (!tep || !QFileInfo(*tep).canonicalFilePath().startsWith(gocThat + u'/')) continue;
            chon.append({batDau->toMSecsSinceEpoch(), v.id});
        }
        std::sort(chon.begin(), chon.end());
        for (const auto& c : std::as_const(chon)) kq.ungVien.append(c.second);
    }
    // The batches get their records from the GUI thread; the maps would only hold up its next change.
    nen.thaAnh();
    return kq;
}

DonDepVideo::KetQuaViec DonDepVideo::TrenLuong::chayLo(QList<BanGhiVideo> lo, const QString& lan, const QString& dot) {
    KetQuaViec kq;
    // Each file where it lies now: a folder copied or moved keeps its videos below "videos/" while the records
    // name the old place.
    QList<DanhSachDonDep::Muc> cacMuc;
    QStringList cacTep;
    for (const BanGhiVideo& v : std::as_const(lo)) {
        const auto tep = timTepVideo(nen.thuMucGoc(), v.filePath);
        if (!tep) continue;
        cacMuc.append({lan, dot, v.id, *tep, v.bytes});
        cacTep.append(*tep);
        banGhi.insert(v.id, v);
    }
    if (cacMuc.isEmpty()) return kq;
    // 1. On a disk full to its last block the list's lines find no room: the batch's files give theirs first.
    for (qsizetype rong = 0;;) {
        try {
            danhSach.them(cacMuc);
            break;
        } catch (const LoiTep& e) {
            const bool het = e.maLoi() == ENOSPC || e.maLoi() == EDQUOT;
            while (het && rong < cacTep.size() && !lamRong(cacTep[rong], gocThat)) ++rong;
            if (!het || rong >= cacTep.size()) {
                kq.loi = e.moTa();
                return kq;
            }
            ++rong;
        }
    }
    // 2. Only once every name is on the disk.
    QSet<QString> thuMuc;
    for (const QString& tep : std::as_const(cacTep)) {
        if (dung->load()) break;
        if (!coTheXoa(tep, gocThat)) continue;
        if (::unlink(ten(tep).constData()) == 0) {
            kq.daXoaTep = true;
            thuMuc.insert(QFileInfo(tep).absolutePath());
        }
    }
    // A removal the disk forgot would bring a file back that the journal calls removed.
    for (const QString& d : std::as_const(thuMuc)) TepDongJson::dongBoThuMuc(d);
    // 3 to 5.
    KetQuaViec tiep = xuLyDanhSach(nullptr);
    tiep.daXoaTep = kq.daXoaTep;
    return tiep;
}

DonDepVideo::DonDepVideo(KhoDuLieu& kho, QObject* parent)
    : QObject(parent), kho_(kho), hang_(std::make_unique<HangDoiTuanTu>("korvane.pack.dondep")) {}

DonDepVideo::~DonDepVideo() {
    dung_->store(true);
    hang_.reset();
}

void DonDepVideo::chay(int soNgayGiu, bool xoaVideo) {
    if (dangChay_) return;
    if (kho_.moKho()) {
        emit xong();
        return;
    }
    dangChay_ = true;
    kq_ = {};
    ungVien_.clear();
    tiep_ = 0;
    dot_ = 0;
    lan_ = QUuid::createUuid().toString(QUuid::WithoutBraces);
    KhoNen nen = kho_.khoNen();
    const qint64 bayGio = mili(nen.dongHo().gioThuc());
    mocMs_ = bayGio - qint64(std::max(soNgayGiu, 0)) * 86'400'000;
    auto t = std::make_shared<TrenLuong>(TrenLuong{std::move(nen),
                                                   DanhSachDonDep(kho_.tepDanhSachDonDep()),
                                                   {},
                                                   {},
                                                   {},
                                                   {},
                                                   bayGio - qint64(kSoNgayGiuToiThieu) * 86'400'000,
                                                   dung_});
    const QString goc = kho_.thuMucVideo();
    t->gocThat = QFileInfo(goc).canonicalFilePath();
    t->cacGoc = {QDir::cleanPath(goc), t->gocThat};
    trenLuong_ = t;
    // A retention below the shortest the settings offer comes from a damaged setting, and would remove nearly all.
    const bool xoa = xoaVideo && soNgayGiu >= kSoNgayGiuToiThieu;
    QPointer<DonDepVideo> toi(this);
    hang_->guiBatDongBo([t, xoa, moc = mocMs_, toi] {
        KetQuaViec kq = t->batDau(xoa, moc);
        // The receiver is looked at only on the GUI thread, the one place it could be deleted.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [toi, kq = std::move(kq)] {
                if (toi) toi->nhanKetQua(kq);
            },
            Qt::QueuedConnection);
    });
}

void DonDepVideo::nhanKetQua(const KetQuaViec& kq) {
    for (const QString& id : kq.daDanhDau) {
        const auto it = kho_.videoTheoId().constFind(id);
        if (it == kho_.videoTheoId().cend() || it->daXoa()) continue;
        BanGhiVideo v = *it;
        v.deleted = true;
        kho_.datVideo(v);
    }
    kq_.soFile += kq.soFile;
    kq_.soByte = congByte(kq_.soByte, kq.soByte);
    if (kq.loi) kq_.loi = kq.loi;
    if (!kq.ungVien.isEmpty()) ungVien_ = kq.ungVien;
    emit tienDo(kq_.soFile, kq_.soByte);
    // A batch that failed after making room is followed by the next, which may get its list through; one that
    // removed nothing would fail the same way again.
    if (kq.loi && !kq.daXoaTep && dot_ > 0) return ketThuc();
    tiepLo();
}

void DonDepVideo::tiepLo() {
    if (dung_->load()) return ketThuc();
    QList<BanGhiVideo> lo;
    const auto& video = kho_.videoTheoId();
    while (tiep_ < ungVien_.size() && lo.size() < kSoTepMoiLo) {
        // Taken as the record is now: one kept for ever or removed since the list was drawn up is left.
        const auto it = video.constFind(ungVien_[tiep_++]);
        if (it == video.cend() || it->giuMai() || it->daXoa()) continue;
        const auto batDau = docThoiGianISO(it->startedAt);
        if (!batDau || batDau->toMSecsSinceEpoch() >= mocMs_) continue;
        lo.append(*it);
    }
    if (lo.isEmpty()) return ketThuc();
    const QString dot = QString::number(++dot_);
    QPointer<DonDepVideo> toi(this);
    hang_->guiBatDongBo([t = trenLuong_, lo = std::move(lo), lan = lan_, dot, toi] {
        KetQuaViec kq = t->chayLo(lo, lan, dot);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [toi, kq = std::move(kq)] {
                if (toi) toi->nhanKetQua(kq);
            },
            Qt::QueuedConnection);
    });
}

void DonDepVideo::ketThuc() {
    dangChay_ = false;
    ungVien_.clear();
    trenLuong_.reset();
    emit xong();
}
