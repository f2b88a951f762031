/*
 * Runs a four-step first-run wizard: shop name, storage folder and retention, webcam test, and
 * order-platform credentials. The step index buoc_ drives three refreshes: the step indicator, the
 * step body and the navigation bar. Each rebuild of the body discards the old step's widgets and
 * nulls every pointer into them, so the slots driven by settings, camera and credential-form
 * signals check those pointers first. While shown, it holds an idle coordinator in test mode and
 * restores the earlier mode when hidden or destroyed. Folder choice goes through a replaceable
 * picker and a store-moving callback, and credentials live in bieuMau_, whose signals update
 * inputs in place or rebuild the last step.
 */
#include "admin/ManHinhCaiDatLanDau.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QSpinBox>
#include <QVBoxLayout>

#include "admin/HopChonThuMuc.h"
#include "admin/ManHinhThuMay.h"
#include "admin/MucCamera.h"
#include "admin/NhanBoc.h"
#include "admin/NutChinh.h"
#include "admin/VachKe.h"
#include "core/CaiDat.h"
#include "core/CongCameraManHinh.h"
#include "core/CongCheDoDieuPhoi.h"
#include "core/CongDongBo.h"
#include "nentang/BangNenTang.h"
#include "shell/BangMau.h"
#include "shell/DongLuaChon.h"
#include "shell/KhungBo.h"
#include "shell/NhanHieuKorvane.h"
#include "shell/NhanMau.h"
#include "shell/NhanNgatMoiCho.h"
#include "shell/PhongChu.h"
#include "store/TienIch.h"

namespace {


// Builds a wrapping coloured label; rongToiDa is passed to NhanBoc and defaults to 0.
NhanMau* nhanBoc(const QString& chu, const MauDong& mau, double co, QWidget* cha, int rongToiDa = 0) {
    return new NhanBoc(chu, mau, phongChu(co), rongToiDa, cha);
}

QWidget* vach(QWidget* cha) {
    return new VachKe(BangMau::mauVienThe, 0, 1, cha);
}

}  // namespace

// The order of these names fixes the step indices 0 to 3 used by datBuoc, lamMoiBuoc and the
// Continue button, and their count sets how many circles the indicator draws.
const QStringList ManHinhCaiDatLanDau::tenCacBuoc{QStringLiteral("Tên shop"), QStringLiteral("Nơi lưu video"),
                                                  QStringLiteral("Thử máy"), QStringLiteral("Nối Haravan")};

// dieuPhoi, dongBo and camera may be null and are checked before each use; bieuMau_ is built from
// the same settings and sync engine.
ManHinhCaiDatLanDau::ManHinhCaiDatLanDau(CongCheDoDieuPhoi* dieuPhoi, CaiDat& caiDat, CongDongBo* dongBo,
                                         CongCameraManHinh* camera, std::function<void()> xongRoi, QWidget* parent)
    : QWidget(parent),
      dieuPhoi_(dieuPhoi),
      caiDat_(caiDat),
      dongBo_(dongBo),
      camera_(camera),
      xongRoi_(std::move(xongRoi)),
      bieuMau_(caiDat, dongBo) {
    auto* cot = new QVBoxLayout(this);
    cot->setContentsMargins(0, 0, 0, 0);
    cot->setSpacing(0);

    auto* hangNhan = new QHBoxLayout;
    hangNhan->setContentsMargins(24, 20, 24, 14);
    hangNhan->addWidget(new NhanHieuKorvane(24, QStringLiteral("Zize"), this));
    hangNhan->addStretch(1);
    cot->addLayout(hangNhan);

    chiBao_ = new QWidget(this);
    cotChiBao_ = new QVBoxLayout(chiBao_);
    cotChiBao_->setContentsMargins(28, 16, 28, 16);
    cot->addWidget(chiBao_);
    cot->addWidget(vach(this));

    // The sheet has a fixed size, and a step can need more height than it leaves (the webcam step's tips, a
    // platform with several credentials): the step scrolls rather than squeezing wrapped lines over each other.
    auto* cuon = new QScrollArea(this);
    cuon->setFrameShape(QFrame::NoFrame);
    cuon->setWidgetResizable(true);
    cuon->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    cuon->viewport()->setAutoFillBackground(false);
    auto* vungBuoc = new QWidget(cuon);
    vungBuoc->setAutoFillBackground(false);
    cotBuoc_ = new QVBoxLayout(vungBuoc);
    cotBuoc_->setContentsMargins(28, 28, 28, 28);
    cuon->setWidget(vungBuoc);
    cot->addWidget(cuon, 1);
    cot->addWidget(vach(this));

    auto* thanh = new QHBoxLayout;
    thanh->setContentsMargins(28, 14, 28, 14);
    nutLui_ = new QPushButton(QStringLiteral("Quay lại"), this);
    connect(nutLui_, &QPushButton::clicked, this, [this] { buocTruoc(); });
    thanh->addWidget(nutLui_);
    thanh->addStretch(1);
    nutTiep_ = new NutChinh(QStringLiteral("Tiếp tục"), this);
    // Continue is not a default button, so Enter typed in a field does not go to it.
    nutTiep_->setDefault(false);
    nutTiep_->setAutoDefault(false);
    connect(nutTiep_, &QPushButton::clicked, this, [this] {
        // On the last step the same button finishes the wizard instead of advancing.
        if (buoc_ >= 3)
            hoanTat();
        else
            buocSau();
    });
    thanh->addWidget(nutTiep_);
    cot->addLayout(thanh);

    connect(&caiDat_, &CaiDat::tenShopChanged, this, [this] {
        // The text is only replaced when it differs, so the echo of the owner's own typing does
        // not reset the field; the navigation refresh then enables or disables Continue for the
        // new name.
        if (oTenShop_ && oTenShop_->text() != caiDat_.tenShop()) oTenShop_->setText(caiDat_.tenShop());
        lamMoiDieuHuong();
    });
    connect(&caiDat_, &CaiDat::thuMucGocChanged, this, [this] {
        if (chuThuMuc_) chuThuMuc_->setText(caiDat_.thuMucGoc());
        // Recounts only when the storage step is on screen; otherwise the next build of that step
        // sees a changed folder and recounts there.
        if (buoc_ == 1) demVideoCoSan();
    });
    // Both retention signals refresh the spin box and the retention texts, whichever screen
    // changed the value.
    connect(&caiDat_, &CaiDat::soNgayGiuChanged, this, [this] { lamMoiVideoCoSan(); });
    connect(&caiDat_, &CaiDat::daChonSoNgayGiuChanged, this, [this] { lamMoiVideoCoSan(); });
    connect(&caiDat_, &CaiDat::cameraIdChanged, this, [this] { lamMoiWebcam(); });
    if (camera_) connect(camera_, &CongCameraManHinh::danhSachThietBiDoi, this, [this] { lamMoiWebcam(); });
    // The test view leaving the webcam step, or the packing screen behind the sheet coming back from a minimised
    // window, puts the coordinator back into packing mode while the sheet is still up.
    if (dieuPhoi_)
        connect(dieuPhoi_, &CongCheDoDieuPhoi::cheDoChanged, this, [this] {
            // Only while the wizard holds the mode, and only when the mode has left test mode, is
            // test mode taken again.
            if (giuCheDo_ && dieuPhoi_->cheDo() != CongCheDoDieuPhoi::CheDo::thuMay) giuCheDoThu();
        });

    // Another platform's fields replace the step's rows; the picker that chose it may still be in its own
    // signal, so the step is rebuilt afterwards.
    connect(&bieuMau_, &BieuMauKhoa::cacTruongDoi, this, [this] {
        // Queued, so the rebuild happens after the picker's signal handling has returned.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // If the owner has left the credentials step meanwhile, nothing is rebuilt.
                if (buoc_ == 3) lamMoiBuoc();
            },
            Qt::QueuedConnection);
    });
    connect(&bieuMau_, &BieuMauKhoa::giaTriDoi, this, [this](const QString& khoa) { lamMoiONhap(khoa); });
    connect(&bieuMau_, &BieuMauKhoa::trangThaiDoi, this, [this] { lamMoiNutLuu(); });

    lamMoiChiBao();
    lamMoiBuoc();
    lamMoiDieuHuong();
}

ManHinhCaiDatLanDau::~ManHinhCaiDatLanDau() {
    // Destroying the wizard without hiding it still hands the earlier mode back.
    thaCheDoThu();
}

void ManHinhCaiDatLanDau::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Spontaneous shows come from the window system, for example restoring a minimised window;
    // only the wizard's own show takes hold and refreshes devices and inputs.
    if (e->spontaneous()) return;
    giuCheDoThu();
    khiHienRa();
}

void ManHinhCaiDatLanDau::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    // Likewise only a non-spontaneous hide releases the mode, so minimising keeps it held.
    if (!e->spontaneous()) thaCheDoThu();
}

// The wizard is a modal sheet over the packing screen, and its webcam step has the owner hold a label up to the
// camera, often still there as they go on. In packing mode that label would start a recording behind the sheet,
// out of reach of its stop button, and leave a stray video under a real order's code. Test mode reads codes and
// starts nothing. A recording already under way keeps packing mode, the only one in which a scan can end it.
void ManHinhCaiDatLanDau::giuCheDoThu() {
    // A coordinator that is not idle is left in its mode. The earlier mode is recorded only on the
    // first call, so repeated calls never store test mode as the mode to return to.
    if (!dieuPhoi_ || dieuPhoi_->trangThai() != CongCheDoDieuPhoi::TrangThai::nghi) return;
    if (!giuCheDo_) {
        giuCheDo_ = true;
        cheDoTruoc_ = dieuPhoi_->cheDo();
    }
    dieuPhoi_->datCheDo(CongCheDoDieuPhoi::CheDo::thuMay);
}

void ManHinhCaiDatLanDau::thaCheDoThu() {
    if (!giuCheDo_) return;
    giuCheDo_ = false;
    // A screen that has set its own mode since then keeps it.
    if (dieuPhoi_ && dieuPhoi_->cheDo() == CongCheDoDieuPhoi::CheDo::thuMay) dieuPhoi_->datCheDo(cheDoTruoc_);
}

void ManHinhCaiDatLanDau::paintEvent(QPaintEvent* e) {
    QWidget::paintEvent(e);
    QPainter p(this);
    // Paints the whole widget in the background colour after the base paint, since the sheet's own
    // area is not filled otherwise.
    p.fillRect(rect(), BangMau::mauNen.mau());
}

void ManHinhCaiDatLanDau::khiHienRa() {
    // Refreshes the camera's device list first, then reloads the stored credentials into the form.
    if (camera_) camera_->lamMoiThietBi();
    napONhap();
}

void ManHinhCaiDatLanDau::napONhap() {
    bieuMau_.napLai();
}

void ManHinhCaiDatLanDau::chonThuMuc() {
    // Without a picker installed, the folder button does nothing.
    if (!chonThuMuc_) return;
    // The picker may answer after the wizard is gone; the guard drops the answer then.
    QPointer<ManHinhCaiDatLanDau> toi = this;
    chonThuMuc_(this, caiDat_.thuMucGoc(), [toi](std::optional<QString> duongDan) {
        // A cancel or an empty path changes nothing, including the last shown result.
        if (!toi || !duongDan || duongDan->isEmpty()) return;
        // Nothing has been recorded at the first run: the store moves now, so the first day's videos and
        // orders are in the folder the next start opens. A folder the store cannot take is not stored.
        const KetQuaDoiKho kq = toi->doiKho_ ? toi->doiKho_(*duongDan) : KetQuaDoiKho{};
        // The result is kept so that a rebuilt storage step shows the same error or message again.
        toi->daDoiKho_ = kq;
        if (toi->chuLoiThuMuc_) {
            toi->chuLoiThuMuc_->setText(kq.loi.value_or(QString()));
            toi->chuLoiThuMuc_->setVisible(kq.loi.has_value());
        }
        if (toi->chuDoiThuMuc_) {
            toi->chuDoiThuMuc_->setText(kq.loi ? QString() : kq.thongBao);
            toi->chuDoiThuMuc_->setVisible(!kq.loi && !kq.thongBao.isEmpty());
        }
        // Storing the folder emits the settings signal, which updates the path label and recounts
        // the folder's videos.
        if (!kq.loi) toi->caiDat_.setThuMucGoc(*duongDan);
    });
}

void ManHinhCaiDatLanDau::chonThuMucHeThong(QWidget* cha, const QString& hienTai,
                                            std::function<void(std::optional<QString>)> xong) {
    // The dialog deletes itself on close and is modal only to its parent window.
    QFileDialog* hop = taoHopChonThuMuc(cha, hienTai);
    hop->setAttribute(Qt::WA_DeleteOnClose);
    hop->setWindowModality(Qt::WindowModal);
    // Shared flag between the two handlers, so a selection is reported once and a later rejection
    // does not also report a cancel.
    auto daTraLoi = std::make_shared<bool>(false);
    QObject::connect(hop, &QFileDialog::fileSelected, hop, [xong, daTraLoi](const QString& duong) {
        *daTraLoi = true;
        // An empty selection is reported as a cancel.
        xong(duong.isEmpty() ? std::nullopt : std::optional<QString>(duong));
    });
    QObject::connect(hop, &QFileDialog::rejected, hop, [xong, daTraLoi] {
        if (!*daTraLoi) xong(std::nullopt);
    });
    hop->open();
}

void ManHinhCaiDatLanDau::doiCamera(const QString& cameraId) {
    if (!camera_) return;
    // An empty id means the default webcam and is passed as no id; the resolution comes from
    // settings.
    camera_->moCamera(cameraId.isEmpty() ? std::nullopt : std::optional<QString>(cameraId), caiDat_.doPhanGiai());
}

QString ManHinhCaiDatLanDau::docONhap(const QString& khoa) const {
    return bieuMau_.giaTri(khoa);
}

void ManHinhCaiDatLanDau::ghiONhap(const QString& khoa, const QString& giaTri) {
    bieuMau_.sua(khoa, giaTri);
}

bool ManHinhCaiDatLanDau::duNhap() const {
    return bieuMau_.duNhap();
}

void ManHinhCaiDatLanDau::luuVaKiemTra() {
    // Without every required field filled, the button press is ignored.
    if (!duNhap()) return;
    QPointer<CongDongBo> dongBo = dongBo_;
    bieuMau_.kiemTra([dongBo](const QString& ketQua) {
        // The first fetch goes on even if the wizard has been closed meanwhile: its outcome is the sync
        // engine's to report.
        if (ketQua.startsWith(BieuMauKhoa::kTienToThanhCong) && dongBo) dongBo->dongBo(true);
    });
}

void ManHinhCaiDatLanDau::buocTruoc() {
    datBuoc(buoc_ - 1);
}

void ManHinhCaiDatLanDau::buocSau() {
    datBuoc(buoc_ + 1);
}

void ManHinhCaiDatLanDau::datBuoc(int b) {
    // Out-of-range or unchanged steps are ignored, e.g. Back on step 0 asks for -1 and nothing
    // happens.
    if (b < 0 || b > 3 || b == buoc_) return;
    // Going on from the storage step is the owner's word on how long videos are kept, with the count of those
    // a retention would remove in front of them: until then no video is removed.
    if (buoc_ == 1 && b == 2) caiDat_.setDaChonSoNgayGiu(true);
    buoc_ = b;
    lamMoiChiBao();
    lamMoiBuoc();
    lamMoiDieuHuong();
}

void ManHinhCaiDatLanDau::hoanTat() {
    caiDat_.setDaCaiDatLanDau(true);
    if (xongRoi_) xongRoi_();
}

QStringList ManHinhCaiDatLanDau::cacNhanBuoc() const {
    QStringList ra;
    // Reads the names shown in the indicator, found among its children by their object name.
    for (auto* n : chiBao_->findChildren<NhanMau*>(QStringLiteral("tenBuoc"))) ra << n->text();
    return ra;
}

void ManHinhCaiDatLanDau::lamMoiChiBao() {
    // Old indicator widgets are hidden at once and deleted later, once control is back in the
    // event loop.
    while (QLayoutItem* muc = cotChiBao_->takeAt(0)) {
        if (QWidget* w = muc->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete muc;
    }
    auto* hang = new QWidget(chiBao_);
    auto* hb = new QHBoxLayout(hang);
    hb->setContentsMargins(0, 0, 0, 0);
    hb->setSpacing(8);
    for (int i = 0; i < tenCacBuoc.size(); ++i) {
        // Circles up to and including the current step are filled and only the current name is
        // bold; e.g. at step 2, circles 1 to 3 are filled and name 3 is bold.
        const bool daToi = i <= buoc_;
        auto* tron = new KhungBo(hang);
        tron->datBanKinh(-1);
        tron->datNen(daToi ? BangMau::mauXanhDuong : BangMau::mauVienThe);
        tron->setFixedSize(22, 22);
        auto* lt = new QVBoxLayout(tron);
        lt->setContentsMargins(0, 0, 0, 0);
        auto* so = new NhanMau(QString::number(i + 1), BangMau::mauChuPhu, phongChu(12, QFont::DemiBold, true), tron);
        if (daToi) so->datMauCoDinh(Qt::black);
        so->setAlignment(Qt::AlignCenter);
        lt->addWidget(so);
        hb->addWidget(tron);
        const bool hienTai = i == buoc_;
        auto* ten = new NhanMau(tenCacBuoc[i], hienTai ? BangMau::mauChuChinh : BangMau::mauChuPhu,
                                phongChu(13, hienTai ? QFont::DemiBold : QFont::Normal), hang);
        ten->setObjectName(QStringLiteral("tenBuoc"));
        hb->addWidget(ten);
        // A separator goes between neighbouring steps only, so four steps get three.
        if (i < tenCacBuoc.size() - 1) {
            hb->addWidget(new VachKe(BangMau::mauVienThe, 24, 1, hang), 0, Qt::AlignVCenter);
        }
    }
    hb->addStretch(1);
    cotChiBao_->addWidget(hang);
}

void ManHinhCaiDatLanDau::lamMoiDieuHuong() {
    // Back is hidden on the first step, and the last step relabels Continue as the finish button.
    nutLui_->setVisible(buoc_ >= 1);
    nutTiep_->setText(buoc_ <= 2 ? QStringLiteral("Tiếp tục") : QStringLiteral("Xong, bắt đầu dùng"));
    nutTiep_->updateGeometry();
    // On step 0 Continue needs a name that is non-empty after boKhoangTrangDau; on the other steps
    // it is always enabled.
    nutTiep_->setEnabled(buoc_ != 0 || !boKhoangTrangDau(caiDat_.tenShop()).isEmpty());
}

void ManHinhCaiDatLanDau::lamMoiBuoc() {
    if (buocHienTai_) {
        // Hidden before it goes, so an embedded test view hands the reader back at once.
        buocHienTai_->hide();
        buocHienTai_->deleteLater();
        buocHienTai_ = nullptr;
    }
    // Every pointer into the old step is cleared before the new one is built, so slots fired
    // during the build do not touch deleted widgets.
    cacOKhoa_.clear();
    oTenShop_ = nullptr;
    chuThuMuc_ = nullptr;
    chuLoiThuMuc_ = nullptr;
    chuDoiThuMuc_ = nullptr;
    chuVideoCoSan_ = nullptr;
    chuSoNgayGiu_ = nullptr;
    oSoNgayGiu_ = nullptr;
    chonWebcam_ = nullptr;
    thuMay_ = nullptr;
    chonNguon_ = nullptr;
    nutLuu_ = nullptr;
    quay_ = nullptr;
    ketQua_ = nullptr;
    loiKhoa_ = nullptr;
    // Any index past 2 builds the credentials step; datBuoc keeps buoc_ within 0 to 3.
    switch (buoc_) {
        case 0:
            buocHienTai_ = buocChaoMung();
            break;
        case 1:
            buocHienTai_ = buocLuuTru();
            break;
        case 2:
            buocHienTai_ = buocWebcam();
            break;
        default:
            buocHienTai_ = buocNguonDon();
            break;
    }
    // Stretch factor 1 lets the step fill the scroll area's height.
    cotBuoc_->addWidget(buocHienTai_, 1);
    buocHienTai_->show();
}

// A heading with a wrapping subtitle capped at 620 wide, used atop each step.
QWidget* ManHinhCaiDatLanDau::taoTieuDe(const QString& tieuDe, const QString& phu, QWidget* cha) {
    auto* w = new QWidget(cha);
    auto* cot = new QVBoxLayout(w);
    cot->setContentsMargins(0, 0, 0, 0);
    cot->setSpacing(6);
    cot->addWidget(new NhanMau(tieuDe, BangMau::mauChuChinh, phongChu(20, QFont::DemiBold), w));
    cot->addWidget(nhanBoc(phu, BangMau::mauChuPhu, 13, w, 620));
    return w;
}

QWidget* ManHinhCaiDatLanDau::buocChaoMung() {
    // Built without a parent; adding it to cotBuoc_ in lamMoiBuoc reparents it.
    auto* w = new QWidget;
    auto* cot = new QVBoxLayout(w);
    cot->setContentsMargins(0, 0, 0, 0);
    cot->setSpacing(14);
    cot->addWidget(taoTieuDe(QStringLiteral("Chào mừng đến với Korvane Zize"),
                             QStringLiteral("Phần mềm quay video đóng gói, chạy hoàn toàn trên máy này. Không có gì "
                                            "gửi lên mạng ngoài việc lấy đơn từ Haravan."),
                             w));
    cot->addWidget(new NhanMau(QStringLiteral("Tên shop"), BangMau::mauChuPhu, phongChu(12.5), w));
    // Filled from settings, so returning to this step shows the stored name.
    oTenShop_ = new QLineEdit(caiDat_.tenShop(), w);
    oTenShop_->setFont(phongChu(15));
    oTenShop_->setMaximumWidth(380);
    oTenShop_->setPlaceholderText(QStringLiteral("Ví dụ: ") + QStringLiteral("Tiệm Gốm Bát Tràng"));
    // Stored as typed, spaces included: the caption shows exactly what the owner wrote.
    connect(oTenShop_, &QLineEdit::textEdited, this, [this](const QString& t) { caiDat_.setTenShop(t); });
    cot->addWidget(oTenShop_);
    cot->addWidget(nhanBoc(QStringLiteral("Tên này được in thẳng vào từng khung hình của mọi video, cùng với ngày "
                                          "giờ. Đặt đúng tên shop như trên đơn hàng."),
                           BangMau::mauChuPhu, 12.5, w, 460));
    cot->addStretch(1);
    return w;
}

QWidget* ManHinhCaiDatLanDau::buocLuuTru() {
    auto* w = new QWidget;
    auto* cot = new QVBoxLayout(w);
    cot->setContentsMargins(0, 0, 0, 0);
    cot->setSpacing(14);
    cot->addWidget(
        taoTieuDe(QStringLiteral("Video lưu ở đâu"),
                  QStringLiteral("Chọn ổ nào còn nhiều chỗ. Một phút quay khoảng 11–25 MB tuỳ độ phân giải."), w));
    auto* the = new KhungBo(w);
    the->datNen(BangMau::mauThe);
    the->datBanKinh(8);
    the->setMaximumWidth(560);
    auto* hang = new QHBoxLayout(the);
    hang->setContentsMargins(12, 12, 12, 12);
    chuThuMuc_ = new NhanNgatMoiCho(caiDat_.thuMucGoc(), BangMau::mauChuChinh, phongChu(12.5, QFont::Normal, true), the);
    hang->addWidget(chuThuMuc_, 1);
    auto* nut = new QPushButton(QStringLiteral("Chọn thư mục khác…"), the);
    connect(nut, &QPushButton::clicked, this, [this] { chonThuMuc(); });
    hang->addWidget(nut);
    cot->addWidget(the);
    chuLoiThuMuc_ = nhanBoc(QString(), BangMau::mauDo, 12.5, w, 560);
    chuLoiThuMuc_->setObjectName(QStringLiteral("loiThuMuc"));
    chuLoiThuMuc_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // On a rebuild, the last folder result is shown again: an error takes this label, and a
    // message without an error takes the next.
    chuLoiThuMuc_->setVisible(daDoiKho_ && daDoiKho_->loi);
    if (daDoiKho_ && daDoiKho_->loi) chuLoiThuMuc_->setText(*daDoiKho_->loi);
    cot->addWidget(chuLoiThuMuc_);
    chuDoiThuMuc_ = nhanBoc(QString(), BangMau::mauChuPhu, 12.5, w, 560);
    chuDoiThuMuc_->setObjectName(QStringLiteral("doiThuMuc"));
    chuDoiThuMuc_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    const bool coThongBao = daDoiKho_ && !daDoiKho_->loi && !daDoiKho_->thongBao.isEmpty();
    chuDoiThuMuc_->setVisible(coThongBao);
    if (coThongBao) chuDoiThuMuc_->setText(daDoiKho_->thongBao);
    cot->addWidget(chuDoiThuMuc_);
    cot->addWidget(
        nhanBoc(QStringLiteral("Chọn thư mục khác ở đây thì phần mềm chuyển sang dùng thư mục đó ngay: các "
                               "đơn đã lấy về được chép sang, từ giờ video, đơn và nhật ký ghi vào đó. Những "
                               "gì đã ghi ở thư mục cũ vẫn để nguyên ở đó."),
                BangMau::mauChuPhu, 12.5, w, 560));
    cot->addWidget(nhanBoc(QStringLiteral("Đổi thư mục sau này được, nhưng video cũ không tự chuyển theo. Chọn kỹ "
                                          "ngay từ đầu thì đỡ việc."),
                           BangMau::mauHoPhach, 12.5, w, 560));

    // How long videos are kept, chosen here in front of what the folder already holds.
    auto* hangGiu = new QHBoxLayout;
    hangGiu->setSpacing(10);
    hangGiu->addWidget(new NhanMau(QStringLiteral("Giữ video"), BangMau::mauChuPhu, phongChu(12.5), w));
    oSoNgayGiu_ = new QSpinBox(w);
    oSoNgayGiu_->setObjectName(QStringLiteral("oSoNgayGiu"));
    oSoNgayGiu_->setRange(CaiDat::kSoNgayGiuToiThieu, CaiDat::kSoNgayGiuToiDa);
    oSoNgayGiu_->setSuffix(QStringLiteral(" ngày"));
    // Set before the connection, so the initial value neither stores anything nor marks retention
    // chosen.
    oSoNgayGiu_->setValue(caiDat_.soNgayGiu());
    // Stored when the number is done, never on the way to it: "15" on the way to 150 is no choice.
    oSoNgayGiu_->setKeyboardTracking(false);
    // A committed change stores the days and marks retention chosen at once, without waiting for
    // Continue.
    connect(oSoNgayGiu_, &QSpinBox::valueChanged, this, [this](int v) {
        caiDat_.setSoNgayGiu(v);
        caiDat_.setDaChonSoNgayGiu(true);
    });
    hangGiu->addWidget(oSoNgayGiu_);
    hangGiu->addStretch(1);
    cot->addLayout(hangGiu);
    chuVideoCoSan_ = nhanBoc(QString(), BangMau::mauChuChinh, 12.5, w, 560);
    chuVideoCoSan_->setObjectName(QStringLiteral("videoCoSan"));
    cot->addWidget(chuVideoCoSan_);
    chuSoNgayGiu_ = nhanBoc(QString(), BangMau::mauChuPhu, 12.5, w, 560);
    chuSoNgayGiu_->setObjectName(QStringLiteral("soNgayGiu"));
    cot->addWidget(chuSoNgayGiu_);
    cot->addStretch(1);
    // The count is reused when it is for the same folder, e.g. after going on to step 2 and back;
    // otherwise the folder is counted anew.
    if (thuMucDaDem_ == caiDat_.thuMucGoc() && videoCoSan_)
        lamMoiVideoCoSan();
    else
        demVideoCoSan();
    return w;
}

void ManHinhCaiDatLanDau::demVideoCoSan() {
    // Cleared first, so the text reads as counting until the new result arrives.
    videoCoSan_.reset();
    thuMucDaDem_ = caiDat_.thuMucGoc();
    lamMoiVideoCoSan();
    QPointer<ManHinhCaiDatLanDau> toi = this;
    const QString thuMuc = thuMucDaDem_;
    DemVideoThuMuc::demNen(thuMuc, this, [toi, thuMuc](const DemVideoThuMuc::KetQua& kq) {
        // A count of a folder chosen before another one is of no use.
        if (!toi || toi->thuMucDaDem_ != thuMuc) return;
        toi->videoCoSan_ = kq;
        toi->lamMoiVideoCoSan();
    });
}

void ManHinhCaiDatLanDau::lamMoiVideoCoSan() {
    // Brought in line with settings without emitting valueChanged, which would store the value
    // again and mark retention chosen.
    if (oSoNgayGiu_ && oSoNgayGiu_->value() != caiDat_.soNgayGiu()) {
        const QSignalBlocker chan(oSoNgayGiu_.data());
        oSoNgayGiu_->setValue(caiDat_.soNgayGiu());
    }
    const int soNgay = caiDat_.soNgayGiu();
    if (chuSoNgayGiu_)
        chuSoNgayGiu_->setText(
            caiDat_.daChonSoNgayGiu()
                ? QStringLiteral("Mỗi lần mở ứng dụng, video cũ hơn %1 ngày được tự xoá, trừ video đánh dấu giữ mãi.")
                      .arg(soNgay)
                : QStringLiteral("Chưa video nào bị xoá: số ngày giữ chỉ được áp dụng khi bạn bấm «Tiếp tục» ở "
                                 "bước này, và video cũ được dọn từ lần mở ứng dụng sau."));
    if (!chuVideoCoSan_) return;
    if (!videoCoSan_) {
        chuVideoCoSan_->setText(QStringLiteral("Đang đếm video có sẵn trong thư mục này…"));
        return;
    }
    const DemVideoThuMuc::KetQua& kq = *videoCoSan_;
    // An empty folder gets its own sentence, with no date and no deletion count.
    if (kq.soVideo == 0) {
        chuVideoCoSan_->setText(QStringLiteral("Thư mục này chưa có video nào."));
        return;
    }
    QString chu = QStringLiteral("Thư mục này đã có %1 video, cũ nhất quay ngày %2.")
                      .arg(kq.soVideo)
                      .arg(kq.cuNhat()->toString(QStringLiteral("dd/MM/yyyy")));
    // The cutoff is today minus the kept days, e.g. 30 days back; kq.truocNgay gives the count for
    // that date, and a positive count adds the deletion warning.
    const qint64 cuHon = kq.truocNgay(QDate::currentDate().addDays(-soNgay));
    if (cuHon > 0)
        chu += QStringLiteral(
                   " Giữ %1 ngày thì %2 video trong đó sẽ bị xoá ở lần mở ứng dụng sau; muốn giữ lại thì "
                   "tăng số ngày.")
                   .arg(soNgay)
                   .arg(cuHon);
    else
        chu += QStringLiteral(" Giữ %1 ngày thì chưa video nào trong đó bị xoá.").arg(soNgay);
    chuVideoCoSan_->setText(chu);
}

QString ManHinhCaiDatLanDau::chuDoiThuMuc() const {
    // A hidden message label reads as empty text.
    return chuDoiThuMuc_ && !chuDoiThuMuc_->isHidden() ? chuDoiThuMuc_->text() : QString();
}

QString ManHinhCaiDatLanDau::chuVideoCoSan() const {
    return chuVideoCoSan_ ? chuVideoCoSan_->text() : QString();
}

QWidget* ManHinhCaiDatLanDau::buocWebcam() {
    auto* w = new QWidget;
    auto* cot = new QVBoxLayout(w);
    cot->setContentsMargins(0, 0, 0, 0);
    cot->setSpacing(14);
    cot->addWidget(taoTieuDe(QStringLiteral("Thử xem webcam đọc được phiếu không"),
                             QStringLiteral("Cầm một phiếu giao hàng bất kỳ chìa vào camera. Đây là bước quan trọng "
                                            "nhất — webcam không đọc được mã thì cả phần mềm vô dụng."),
                             w));
    auto* hang = new QHBoxLayout;
    hang->setSpacing(10);
    hang->addWidget(new NhanMau(QStringLiteral("Webcam"), BangMau::mauChuPhu, phongChu(12.5), w));
    chonWebcam_ = new QComboBox(w);
    chonWebcam_->setMaximumWidth(420 - 70);
    chonWebcam_->setMinimumWidth(260);
    // activated fires only for the owner's choice, so refilling the list does not store or reopen
    // a camera.
    connect(chonWebcam_, &QComboBox::activated, this, [this](int i) {
        const QString id = chonWebcam_->itemData(i).toString();
        caiDat_.setCameraId(id);
        doiCamera(id);
    });
    hang->addWidget(chonWebcam_);
    hang->addStretch(1);
    cot->addLayout(hang);
    lamMoiWebcam();
    // The embedded test view sits under the picker and takes the remaining height.
    thuMay_ = new ManHinhThuMay(dieuPhoi_, camera_, true, w);
    cot->addWidget(thuMay_, 1);
    return w;
}

void ManHinhCaiDatLanDau::lamMoiWebcam() {
    if (!chonWebcam_) return;
    // Signals are blocked while the list is cleared and refilled, so no selection change is
    // reported for the rebuild.
    const QSignalBlocker chan(chonWebcam_.data());
    chonWebcam_->clear();
    // The first row carries an empty id, which doiCamera turns into the default webcam.
    chonWebcam_->addItem(QStringLiteral("Webcam mặc định"), QString());
    if (camera_)
        for (const ThietBiCamera& tb : camera_->danhSachThietBi()) chonWebcam_->addItem(tb.ten, tb.id);
    // A stored id that no listed device has (unplugged, or set by hand) gets its own row saying so, as on the
    // settings card, rather than a blank picker beside a test that passes on it.
    MucCamera::themMucDaLuu(chonWebcam_, caiDat_.cameraId());
    // The row matching the stored id is selected; an empty stored id selects the default row.
    chonTheoId(chonWebcam_, caiDat_.cameraId());
}

QWidget* ManHinhCaiDatLanDau::buocNguonDon() {
    // Read once per build; a platform change rebuilds the step through the form's field signal.
    const QString nguon = bieuMau_.nguon();
    auto* w = new QWidget;
    auto* cot = new QVBoxLayout(w);
    cot->setContentsMargins(0, 0, 0, 0);
    cot->setSpacing(12);
    cot->addWidget(taoTieuDe(QStringLiteral("Nối phần mềm bán hàng"),
                             QStringLiteral("Để app biết mã vận đơn nào là đơn nào, của khách nào. Bỏ qua cũng được — "
                                            "app vẫn quay bình thường, chỉ là video không gắn được đơn."),
                             w));
    auto* hangNguon = new QHBoxLayout;
    hangNguon->setSpacing(10);
    auto* nhanNguon = new NhanMau(QStringLiteral("Lấy đơn từ"), BangMau::mauChuPhu, phongChu(12.5), w);
    nhanNguon->setFixedWidth(110);
    hangNguon->addWidget(nhanNguon);
    chonNguon_ = new QComboBox(w);
    chonNguon_->setFixedWidth(340 - 120);
    for (const MucNguon& m : bangNenTang()) dongLuaChon(chonNguon_.data(), m);
    chonTheoId(chonNguon_, nguon);
    connect(chonNguon_, &QComboBox::activated, this, [this](int i) {
        const QString id = chonNguon_->itemData(i).toString();
        // Writing the same platform again is skipped; a new one changes the fields, and the step
        // is rebuilt afterwards.
        if (id != caiDat_.nguonDon()) caiDat_.setNguonDon(id);
    });
    hangNguon->addWidget(chonNguon_);
    hangNguon->addStretch(1);
    cot->addLayout(hangNguon);

    // One row per field of the chosen platform; secret fields are masked, and each input is named
    // by its key so lamMoiONhap can find it.
    for (const TruongKhaiBao& t : cacTruongKhaiBao(nguon)) {
        auto* hang = new QHBoxLayout;
        hang->setSpacing(10);
        auto* nhan = new NhanMau(t.nhan, BangMau::mauChuPhu, phongChu(12.5), w);
        nhan->setFixedWidth(110);
        hang->addWidget(nhan);
        auto* o = new QLineEdit(docONhap(t.khoa), w);
        o->setPlaceholderText(t.goiY);
        o->setEchoMode(t.biMat ? QLineEdit::Password : QLineEdit::Normal);
        o->setFixedWidth(520 - 120);
        o->setObjectName(t.khoa);
        const QString khoa = t.khoa;
        // Only the owner's edits reach the form; text set from the keyring does not come back
        // here.
        connect(o, &QLineEdit::textEdited, this, [this, khoa](const QString& s) { ghiONhap(khoa, s); });
        hang->addWidget(o);
        hang->addStretch(1);
        cot->addLayout(hang);
        cacOKhoa_ << o;
    }
    loiKhoa_ = nhanBoc({}, BangMau::mauDo, 12.5, w, 560);
    loiKhoa_->setObjectName(QStringLiteral("loiKhoa"));
    cot->addWidget(loiKhoa_);
    cot->addWidget(nhanBoc(huongDanKetNoi(nguon), BangMau::mauChuPhu, 12.5, w, 560));

    auto* hangNut = new QHBoxLayout;
    hangNut->setSpacing(10);
    nutLuu_ = new QPushButton(QStringLiteral("Lưu và kiểm tra"), w);
    connect(nutLuu_, &QPushButton::clicked, this, [this] { luuVaKiemTra(); });
    hangNut->addWidget(nutLuu_);
    quay_ = new QProgressBar(w);
    // A 0 to 0 range shows Qt's busy indicator instead of a percentage.
    quay_->setRange(0, 0);
    quay_->setTextVisible(false);
    quay_->setFixedSize(48, 10);
    hangNut->addWidget(quay_);
    hangNut->addStretch(1);
    cot->addLayout(hangNut);
    ketQua_ = nhanBoc({}, BangMau::mauChuPhu, 12.5, w, 560);
    cot->addWidget(ketQua_);
    cot->addStretch(1);
    // The button, spinner, result and error start out matching the form's current state.
    lamMoiNutLuu();
    return w;
}

void ManHinhCaiDatLanDau::lamMoiNutLuu() {
    const bool dangThu = bieuMau_.dangThu();
    const std::optional<QString>& ketQuaToken = bieuMau_.ketQuaToken();
    // Save is disabled while a test runs or a required field is empty, and the spinner shows only
    // while testing.
    if (nutLuu_) nutLuu_->setEnabled(!dangThu && duNhap());
    if (quay_) quay_->setVisible(dangThu);
    if (ketQua_) {
        ketQua_->setVisible(ketQuaToken.has_value());
        ketQua_->setText(ketQuaToken.value_or(QString()));
        // The result text is green when the form reports a connection, red otherwise.
        ketQua_->datMau(bieuMau_.ketNoiDuoc() ? BangMau::mauXanhLa : BangMau::mauDo);
    }
    if (loiKhoa_) {
        loiKhoa_->setVisible(bieuMau_.loiKhoa().has_value());
        loiKhoa_->setText(bieuMau_.loiKhoa().value_or(QString()));
    }
}

// The keyring's answer goes into its input in place: rebuilding the step would take the focus from a field
// being typed into.
void ManHinhCaiDatLanDau::lamMoiONhap(const QString& khoa) {
    // Only inputs whose text differs are set, leaving the others and their cursor position alone.
    for (QLineEdit* o : std::as_const(cacOKhoa_))
        if (o->objectName() == khoa && o->text() != bieuMau_.giaTri(khoa)) o->setText(bieuMau_.giaTri(khoa));
}

QString ManHinhCaiDatLanDau::chuKetQua() const {
    // A hidden or absent result label reads as empty text.
    return ketQua_ && !ketQua_->isHidden() ? ketQua_->text() : QString();
}

QColor ManHinhCaiDatLanDau::mauKetQua() const {
    // Gives an invalid colour when the credentials step is not built.
    return ketQua_ ? ketQua_->mauChu() : QColor();
}

std::optional<QString> ManHinhCaiDatLanDau::loiThuMuc() const {
    // No error is reported when not on the storage step or when the error label is hidden.
    if (!chuLoiThuMuc_ || chuLoiThuMuc_->isHidden()) return std::nullopt;
    return chuLoiThuMuc_->text();
}

QString ManHinhCaiDatLanDau::chuThuMuc() const {
    return chuThuMuc_ ? chuThuMuc_->text() : QString();
}
