/*
 * Builds the scan-test view: a camera preview with a status line beside a card that holds a
 * verdict and the folded list of reads. A non-spontaneous show claims the camera's test slot, puts
 * the coordinator into thuMay mode and shortens the camera's interval between reads. Hiding or
 * destroying the view gives the claim back and restores only what it set itself. Camera state
 * signals refresh the status line. A read batch is taken only while this view is the camera's most
 * recent tester; it is queued, folded into daBat_ by ghiNhan, and then lamMoiKetQua rebuilds the
 * verdict and the list.
 */
#include "admin/ManHinhThuMay.h"

#include <QHBoxLayout>
#include <QHideEvent>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>
#include <algorithm>

#include "admin/HopCameraThu.h"
#include "admin/NhanBoc.h"
#include "core/CongCameraManHinh.h"
#include "core/CongCheDoDieuPhoi.h"
#include "shell/BangMau.h"
#include "shell/KhungBo.h"
#include "shell/NhanMau.h"
#include "shell/PhongChu.h"
#include "stations/KhungCamera.h"
#include "stations/TiLeKhung.h"
#include "store/DongHo.h"

namespace {

// Built once on first use and shown numbered, in this order, only while nothing has been read.
const QStringList& cacGoiY() {
    static const QStringList ds{
        QStringLiteral("Đưa riêng phần mã vạch vào giữa khung, đừng chìa cả tờ A4."),
        QStringLiteral("Cách ống kính khoảng 20–30 cm, giữ yên 2 giây cho máy lấy nét."),
        QStringLiteral("Bật thêm đèn. Mã vạch cần tương phản, không cần sáng đẹp."),
        QStringLiteral("Đừng để phiếu bị bóng đèn hắt vào, nghiêng tờ giấy đi một chút."),
        QStringLiteral("Vào Cài đặt đổi độ phân giải lên 1920×1080 rồi thử lại."),
    };
    return ds;
}

NhanMau* nhanBoc(const QString& chu, const MauDong& mau, const QFont& phong, QWidget* cha) {
    return new NhanBoc(chu, mau, phong, 0, cha);
}

}  // namespace

// Uses the system clock; the other constructor lets tests pass a clock whose time stamps each
// folded read.
ManHinhThuMay::ManHinhThuMay(CongCheDoDieuPhoi* dieuPhoi, CongCameraManHinh* camera, bool gonGang, QWidget* parent)
    : ManHinhThuMay(dieuPhoi, camera, gonGang, DongHo::heThong(), parent) {}

ManHinhThuMay::ManHinhThuMay(CongCheDoDieuPhoi* dieuPhoi, CongCameraManHinh* camera, bool gonGang, const DongHo& dongHo,
                             QWidget* parent)
    : QWidget(parent), dieuPhoi_(dieuPhoi), camera_(camera), gonGang_(gonGang), dongHo_(dongHo) {
    auto* cot = new QVBoxLayout(this);
    cot->setSpacing(14);
    // The compact form has no margins, no title, a narrower card (300 instead of 380) and no
    // background fill of its own.
    cot->setContentsMargins(gonGang_ ? QMargins() : QMargins(20, 20, 20, 20));
    if (!gonGang_) {
        tieuDe_ = new QWidget(this);
        auto* cotTieuDe = new QVBoxLayout(tieuDe_);
        cotTieuDe->setContentsMargins(0, 0, 0, 0);
        cotTieuDe->setSpacing(4);
        cotTieuDe->addWidget(new NhanMau(QStringLiteral("Thử máy"), BangMau::mauChuChinh, phongChu(22, QFont::Bold)));
        cotTieuDe->addWidget(
            nhanBoc(QStringLiteral("Chìa phiếu giao hàng vào camera. Màn hình này không quay gì cả — quét thoải mái."),
                    BangMau::mauChuPhu, phongChu(13), tieuDe_));
        cot->addWidget(tieuDe_);
    }

    auto* hang = new QHBoxLayout;
    hang->setSpacing(16);
    auto* cotCamera = new QVBoxLayout;
    cotCamera->setSpacing(10);
    hop_ = new HopCameraThu(this);
    cotCamera->addWidget(hop_);
    // Wraps: a test source's name is its whole filter graph.
    dongCamera_ = nhanBoc({}, BangMau::mauChuPhu, phongChu(12), this);
    cotCamera->addWidget(dongCamera_);
    cotCamera->addStretch(1);
    hang->addLayout(cotCamera, 1);

    the_ = new KhungBo(this);
    the_->datNen(BangMau::mauThe);
    the_->datVien(BangMau::mauVienThe);
    the_->datBanKinh(12);
    the_->setFixedWidth(gonGang_ ? 300 : 380);
    cotThe_ = new QVBoxLayout(the_);
    cotThe_->setContentsMargins(14, 14, 14, 14);
    cotThe_->setSpacing(12);
    // The verdict box: a 9×9 dot and a text, whose colours lamMoiKetQua sets on every refresh.
    hopKetLuan_ = new KhungBo(the_);
    hopKetLuan_->datBanKinh(8);
    auto* hangKetLuan = new QHBoxLayout(hopKetLuan_);
    hangKetLuan->setContentsMargins(12, 10, 12, 10);
    hangKetLuan->setSpacing(9);
    cham_ = new KhungBo(hopKetLuan_);
    cham_->datBanKinh(-1);
    cham_->setFixedSize(9, 9);
    hangKetLuan->addWidget(cham_, 0, Qt::AlignVCenter);
    chuKetLuan_ = nhanBoc({}, BangMau::mauChuPhu, phongChu(14, QFont::DemiBold), hopKetLuan_);
    hangKetLuan->addWidget(chuKetLuan_, 1);
    cotThe_->addWidget(hopKetLuan_);
    nutXoa_ = new QPushButton(QStringLiteral("Xoá kết quả, thử lại"), the_);
    // Only the list is emptied; the camera claim and the test mode stay as they are.
    connect(nutXoa_, &QPushButton::clicked, this, [this] { xoaKetQua(); });
    cotThe_->addWidget(nutXoa_, 0, Qt::AlignLeft);
    hang->addWidget(the_, 0, Qt::AlignTop);
    cot->addLayout(hang, 1);

    // Without a camera nothing is connected, and the status line keeps saying the camera is not
    // open.
    if (camera_) {
        connect(camera_, &CongCameraManHinh::dangChayDoi, this, [this] { lamMoiCamera(); });
        connect(camera_, &CongCameraManHinh::tenCameraDoi, this, [this] { lamMoiCamera(); });
        connect(camera_, &CongCameraManHinh::doPhanGiaiDoi, this, [this] { lamMoiCamera(); });
        connect(camera_, &CongCameraManHinh::loiCameraDoi, this, [this] { lamMoiCamera(); });
        // When another test view was shown more recently, the batch is dropped here, so two views
        // on screen never both count the same reads.
        connect(camera_, &CongCameraManHinh::daDocNhieuMa, this, [this](const QList<DocMaVach::KetQuaDo>& lo) {
            if (dangGiuDauDoc()) nhanKetQuaDoc(lo);
        });
    }
    // The frame wiring and the first refresh happen before any show, so the card already holds its
    // first content widget at index 1.
    noiKhungHinh();
    lamMoiCamera();
    lamMoiKetQua();
}

ManHinhThuMay::~ManHinhThuMay() {
    // A view deleted while still on screen (its window torn down) hands the reader back like one hidden.
    ketThucThu();
}

void ManHinhThuMay::noiKhungHinh() {
    if (!camera_) return;
    // Frames go straight to the preview, and the preview's size changes go back to the camera.
    connect(camera_, &CongCameraManHinh::khungMoi, hop_->xemTruoc(), &KhungCamera::hienKhung);
    connect(hop_->xemTruoc(), &KhungCamera::kichThuocXemDoi, camera_, &CongCameraManHinh::datKichThuocXem);
}

void ManHinhThuMay::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // A window coming back from being minimised was never left.
    if (!e->spontaneous()) batDauThu();
}

void ManHinhThuMay::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    // A spontaneous hide, such as the window being minimised, keeps the claim.
    if (!e->spontaneous()) ketThucThu();
}

void ManHinhThuMay::paintEvent(QPaintEvent* e) {
    QWidget::paintEvent(e);
    // The compact view leaves its parent's background showing through.
    if (gonGang_) return;
    QPainter p(this);
    p.fillRect(rect(), BangMau::mauNen.mau());
}

void ManHinhThuMay::batDauThu() {
    // The dangThu_ flag makes repeated shows claim once and lets ketThucThu undo only a claim that
    // was actually made.
    if (dangThu_) return;
    dangThu_ = true;
    if (dieuPhoi_) dieuPhoi_->datCheDo(CongCheDoDieuPhoi::CheDo::thuMay);
    if (camera_) {
        // nhanThu makes this view the most recent tester; the interval drops from the normal 0.12
        // to 0.05.
        camera_->nhanThu(this);
        camera_->datGiuaHaiLanDo(kGiuaHaiLanKhiThu);
    }
}

bool ManHinhThuMay::dangGiuDauDoc() const {
    // True only while the camera names this very view as its latest tester.
    return camera_ && camera_->nguoiThuMoiNhat() == this;
}

void ManHinhThuMay::ketThucThu() {
    if (!dangThu_) return;
    dangThu_ = false;
    // Another test view on the same camera still on screen keeps test mode and the short interval, and the
    // reads go to the most recently shown of those left.
    if (camera_ && !camera_->traThu(this)) return;
    // The interval is put back only if it still holds the test value; a value someone else set
    // since is left alone.
    if (camera_ && camera_->giuaHaiLanDo() == kGiuaHaiLanKhiThu) camera_->datGiuaHaiLanDo(kGiuaHaiLanThuong);
    // A screen that has set its own mode since then keeps it.
    if (dieuPhoi_ && dieuPhoi_->cheDo() == CongCheDoDieuPhoi::CheDo::thuMay)
        dieuPhoi_->datCheDo(CongCheDoDieuPhoi::CheDo::dongGoi);
}

void ManHinhThuMay::nhanKetQuaDoc(const QList<DocMaVach::KetQuaDo>& lo) {
    // An empty batch changes nothing and triggers no refresh.
    if (lo.isEmpty()) return;
    // Each batch is folded whole in its own turn of the event loop.
    QPointer<ManHinhThuMay> toi = this;
    QMetaObject::invokeMethod(
        this,
        [toi, lo] {
            if (!toi) return;
            ghiNhan(toi->daBat_, lo, toi->dongHo_.gioThuc());
            toi->lamMoiKetQua();
        },
        Qt::QueuedConnection);
}

void ManHinhThuMay::ghiNhan(QList<MaDaBat>& daBat, const QList<DocMaVach::KetQuaDo>& lo,
                            std::chrono::system_clock::time_point bayGio) {
    // Rows match on the code text alone. A repeat takes the latest type and time and updates the
    // running mean: a row read 2 times at a 40 ms mean plus a new 70 ms read gives (40·2+70)/3 =
    // 50 over 3 reads.
    for (const auto& doc : lo) {
        auto it = std::find_if(daBat.begin(), daBat.end(), [&](const MaDaBat& m) { return m.ma == doc.ma; });
        if (it != daBat.end()) {
            const qint64 n = it->soLan;
            *it = MaDaBat{doc.ma, doc.loai, n + 1, bayGio, (it->miliTrungBinh * n + doc.mili) / (n + 1)};
        } else {
            daBat.append(MaDaBat{doc.ma, doc.loai, 1, bayGio, doc.mili});
        }
    }
    // Ties keep their earlier order. With eight rows already kept, a new code lands last among the
    // rows read once and is cut off, so a full list takes no new codes.
    std::stable_sort(daBat.begin(), daBat.end(), [](const MaDaBat& a, const MaDaBat& b) { return a.soLan > b.soLan; });
    if (daBat.size() > kSoDongToiDa) daBat.resize(kSoDongToiDa);
}

std::optional<MaDaBat> ManHinhThuMay::maDat(const QList<MaDaBat>& daBat) {
    // The strict comparison keeps the earliest row on ties. Counts 5 and 3 pick the 5; counts 2
    // and 2 pick nothing.
    std::optional<MaDaBat> chon;
    for (const auto& m : daBat) {
        if (m.soLan < kSoLanDat) continue;
        if (!chon || m.soLan > chon->soLan) chon = m;
    }
    return chon;
}

QString ManHinhThuMay::chuCamera(bool dangChay, const QString& tenCamera, const QString& doPhanGiai) {
    // For example, a running camera "Cam" with no resolution yet reads "Cam · đang khởi động".
    if (!dangChay) return QStringLiteral("Camera chưa mở");
    return tenCamera + QStringLiteral(" · ") + (doPhanGiai.isEmpty() ? QStringLiteral("đang khởi động") : doPhanGiai);
}

void ManHinhThuMay::xoaKetQua() {
    daBat_.clear();
    lamMoiKetQua();
}

QString ManHinhThuMay::chuKetLuan() const {
    return chuKetLuan_->text();
}

QColor ManHinhThuMay::mauKetLuan() const {
    return chuKetLuan_->mauChu();
}

QString ManHinhThuMay::chuDongCamera() const {
    return dongCamera_->text();
}

bool ManHinhThuMay::hienGoiY() const {
    // Empty is exactly when lamMoiKetQua shows the numbered hints instead of rows.
    return daBat_.isEmpty();
}

void ManHinhThuMay::lamMoiCamera() {
    const CongCameraManHinh* cam = camera_;
    // With no camera, the line shows the not-open text, the aspect ratio comes from an empty
    // resolution, and any error is cleared.
    dongCamera_->setText(cam ? chuCamera(cam->dangChay(), cam->tenCamera(), cam->doPhanGiai())
                             : chuCamera(false, {}, {}));
    hop_->datTiLe(tiLeKhung(cam ? cam->doPhanGiai() : QString()));
    hop_->datLoi(cam ? cam->loiCamera() : QString());
}

void ManHinhThuMay::lamMoiKetQua() {
    // The verdict is green "pass" when some row reaches three reads, amber "flickering" when rows
    // exist but none reaches three, and grey "nothing read" when the list is empty.
    const MauDong* mau = &BangMau::mauChuPhu;
    QString chu = kChuaDoc;
    if (maDat(daBat_)) {
        mau = &BangMau::mauXanhLa;
        chu = kDat;
    } else if (!daBat_.isEmpty()) {
        mau = &BangMau::mauHoPhach;
        chu = kChapChon;
    }
    hopKetLuan_->datNen(*mau, 0.12);
    cham_->datNen(*mau);
    chuKetLuan_->datMau(*mau);
    chuKetLuan_->setText(chu);
    hopKetLuan_->update();
    cham_->update();

    // The old content is hidden at once so it never shows beside the new one before its deferred
    // deletion.
    if (noiDungKetQua_) {
        noiDungKetQua_->hide();
        noiDungKetQua_->deleteLater();
    }
    // The whole list is rebuilt on every refresh rather than updated row by row.
    noiDungKetQua_ = new QWidget(the_);
    auto* cot = new QVBoxLayout(noiDungKetQua_);
    cot->setContentsMargins(0, 0, 0, 0);
    if (daBat_.isEmpty()) {
        cot->setSpacing(7);
        cot->addWidget(nhanBoc(QStringLiteral("Nếu mãi không ăn, thử theo thứ tự này:"), BangMau::mauChuPhu,
                               phongChu(12.5), noiDungKetQua_));
        const QStringList& goiY = cacGoiY();
        for (int i = 0; i < goiY.size(); ++i)
            cot->addWidget(nhanBoc(QString::number(i + 1) + QStringLiteral(". ") + goiY[i], BangMau::mauChuPhu,
                                   phongChu(12.5), noiDungKetQua_));
    } else {
        cot->setSpacing(12);
        QFont phongDe = phongChu(11, QFont::DemiBold);
        phongDe.setLetterSpacing(QFont::AbsoluteSpacing, 1.4);
        cot->addWidget(new NhanMau(QStringLiteral("ĐÃ ĐỌC ĐƯỢC"), BangMau::mauChuPhu, phongDe, noiDungKetQua_));
        for (const MaDaBat& m : daBat_) {
            auto* dong = new KhungBo(noiDungKetQua_);
            dong->datNen(BangMau::mauNen);
            dong->datBanKinh(8);
            auto* cotDong = new QVBoxLayout(dong);
            cotDong->setContentsMargins(10, 10, 10, 10);
            cotDong->setSpacing(4);
            auto* ma = nhanBoc(m.ma, BangMau::mauChuChinh, phongChu(14, QFont::DemiBold, true), dong);
            // The code is selectable and shown as plain text, so characters that look like markup
            // appear as read; its height is capped at two lines.
            ma->setTextInteractionFlags(Qt::TextSelectableByMouse);
            ma->setTextFormat(Qt::PlainText);
            ma->setMaximumHeight(ma->fontMetrics().lineSpacing() * 2 + 2);
            cotDong->addWidget(ma);
            auto* hangPhu = new QHBoxLayout;
            hangPhu->setSpacing(10);
            hangPhu->addWidget(new NhanMau(m.loai, BangMau::mauXanhDuong, phongChu(11.5), dong));
            hangPhu->addWidget(new NhanMau(QString::asprintf("đọc %lld lần", qlonglong(m.soLan)), BangMau::mauChuPhu,
                                           phongChu(11.5), dong));
            hangPhu->addWidget(
                new NhanMau(QString::asprintf("%lld", qlonglong(m.miliTrungBinh)) + QStringLiteral(" ms"),
                            BangMau::mauChuPhu, phongChu(11.5), dong));
            hangPhu->addStretch(1);
            cotDong->addLayout(hangPhu);
            cot->addWidget(dong);
        }
    }
    // Index 1 puts the content after the verdict box and before the clear button.
    cotThe_->insertWidget(1, noiDungKetQua_);
}
