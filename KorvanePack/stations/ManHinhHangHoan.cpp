/*
 * The returns station screen: a left column with the camera preview, a seal hint shown while idle,
 * a recording badge, start and stop buttons with a notice and numbered unpacking steps, and a
 * right scrolling card that shows either an order search or the unpacking declaration. Every input
 * is forwarded to the MoHinhHangHoan model, whose change signals drive xayDongKetQua,
 * lamMoiBangTim, lamMoiToKhai and lamMoiDoiChieu. Coordinator and camera signals drive lamMoi.
 * Showing the screen puts the coordinator in the returns mode and hiding it puts it back in
 * packing mode. After each action the keyboard goes back to the field a scan belongs in.
 */
#include "stations/ManHinhHangHoan.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "core/CongCameraManHinh.h"
#include "core/CongDieuPhoiTram.h"
#include "shell/BangMau.h"
#include "shell/BieuTuong.h"
#include "shell/DongLuaChon.h"
#include "shell/GiaoDien.h"
#include "shell/KhungBo.h"
#include "shell/NhanMau.h"
#include "shell/NhanNhieuDong.h"
#include "shell/PhongChu.h"
#include "stations/HopCamera.h"
#include "stations/KhungCamera.h"
#include "stations/ManHinhDongGoi.h"
#include "stations/NhanGoiY.h"
#include "stations/NutDo.h"
#include "stations/NutVang.h"
#include "stations/TiLeKhung.h"
#include "stations/TrangTram.h"
#include "store/DongHo.h"
#include "store/HuongChu.h"
#include "store/MucChon.h"
#include "store/TienIch.h"

namespace {
// Icon size handed to veBieuTuong for the seal hint's picture, redrawn by apMau together with the
// device pixel ratio.
constexpr int kCoHinhSeal = 34;

// Semi-bold font with absolute letter spacing, which Qt measures in pixels; used for the small
// section headings.
QFont phongGianChu(double co, double gian) {
    QFont f = phongChu(co, QFont::DemiBold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, gian);
    return f;
}

// Builds the multi-line label but returns it as NhanMau, so callers keep plain NhanMau pointers
// and lists for text that may wrap.
NhanMau* nhanXuongDong(const QString& chu, const MauDong& mau, const QFont& phong) {
    return new NhanNhieuDong(chu, mau, phong);
}

// A search result: a flat button that is only the frame of its row, as tall as its layout, so a customer name
// that wraps keeps all its lines. A push button otherwise sizes itself by its own text, which it has none of.
class NutKhungDong : public QPushButton {
public:
    // With a layout installed, the row's hints come from that layout, so the row's height follows
    // the name and phone lines inside it.
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QPushButton::sizeHint(); }
    QSize minimumSizeHint() const override {
        return layout() ? layout()->minimumSize() : QPushButton::minimumSizeHint();
    }
    // Forwarding height-for-width lets the parent layout give a row more height as narrower widths
    // wrap the customer name onto more lines.
    bool hasHeightForWidth() const override { return layout() && layout()->hasHeightForWidth(); }
    // totalHeightForWidth includes the layout's margins, unlike heightForWidth, so the row's frame
    // is counted as well.
    int heightForWidth(int w) const override {
        return layout() ? layout()->totalHeightForWidth(w) : QPushButton::heightForWidth(w);
    }
};

// A labelled section of the declaration form.
QVBoxLayout* themMuc(QVBoxLayout* cha, const QString& nhan) {
    // Returns the section's own layout, so the caller adds its field under the label, e.g.
    // themMuc(l, "Xử lý")->addWidget(chonXuLy_).
    auto* muc = new QVBoxLayout;
    muc->setSpacing(6);
    muc->addWidget(new NhanMau(nhan, BangMau::mauChuPhu, phongChu(12.5)));
    cha->addLayout(muc);
    return muc;
}

// Items are added in list order, so the combo's indices follow the list that the model's ids come
// from.
void napLuaChon(QComboBox* hop, const QList<MucChon>& ds) {
    for (const MucChon& m : ds) dongLuaChon(hop, m);
}

// Copies model text into a field without echoing it back: the blocker stops textChanged, which is
// wired to the model's setter, and equal text is skipped so the caret is not reset while the user
// types.
void datChuNeuKhac(QLineEdit* o, const QString& chu) {
    if (o->text() == chu) return;
    const QSignalBlocker chan(o);
    o->setText(chu);
}
}  // namespace

// Uses the system clock; the second constructor lets tests pass their own DongHo.
ManHinhHangHoan::ManHinhHangHoan(CongDieuPhoiTram* dieuPhoi, CongCameraManHinh* camera, const KhoDuLieu& kho,
                                 CongSuaBanGhi* suaBanGhi, QWidget* parent)
    : ManHinhHangHoan(dieuPhoi, camera, kho, suaBanGhi, DongHo::heThong(), parent) {}

// The model is created with this screen as parent, so it lives and dies with the screen, and it
// must exist before the column builders connect to it.
ManHinhHangHoan::ManHinhHangHoan(CongDieuPhoiTram* dieuPhoi, CongCameraManHinh* camera, const KhoDuLieu& kho,
                                 CongSuaBanGhi* suaBanGhi, DongHo& dongHo, QWidget* parent)
    : QWidget(parent),
      dieuPhoi_(dieuPhoi),
      camera_(camera),
      moHinh_(new MoHinhHangHoan(dieuPhoi, kho, suaBanGhi, dongHo, this)) {
    napHinhUngDung();
    const TrangTram trangTram = dungTrangTram(this);
    QHBoxLayout* hang = trangTram.hang;
    // The builders must run in this order before the connections below: they create nutBatDau_,
    // nutDung_, oTuKhoa_, nutTim_, nutLuu_ and nutKienTiep_, which the focus loop dereferences.
    taoCotTrai(trangTram.cotCamera);

    // The right column scrolls on its card: a long declaration must never push the buttons off screen.
    auto* the = new KhungBo;
    the->datNen(BangMau::mauThe);
    the->datVien(BangMau::mauVienThe);
    the->datBanKinh(14);
    // A fixed card width with the horizontal scroll bar off makes long text wrap inside the card
    // instead of widening it.
    the->setFixedWidth(430);
    auto* lThe = new QVBoxLayout(the);
    lThe->setContentsMargins(1, 1, 1, 1);
    auto* cuon = new QScrollArea;
    cuon->setFrameShape(QFrame::NoFrame);
    // A resizable widget follows the viewport's width, which is what lets the wrapped labels
    // inside it reflow.
    cuon->setWidgetResizable(true);
    cuon->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    cuon->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    cuon->viewport()->setAutoFillBackground(false);
    auto* noiDung = new QWidget;
    noiDung->setAutoFillBackground(false);
    auto* lNoiDung = new QVBoxLayout(noiDung);
    lNoiDung->setContentsMargins(17, 17, 17, 17);
    lNoiDung->setSpacing(16);
    // Only one of the two panels shows at a time; lamMoiToKhai switches them by whether a
    // just-recorded record exists.
    bangTim_ = taoBangTim();
    toKhai_ = taoToKhai();
    lNoiDung->addWidget(bangTim_);
    lNoiDung->addWidget(toKhai_);
    // The stretch keeps the panels at the top of the card when they are shorter than the viewport.
    lNoiDung->addStretch(1);
    cuon->setWidget(noiDung);
    // The scroll area paints its page in the window colour; the card's own fill must show through.
    noiDung->setAutoFillBackground(false);
    cuon->setAutoFillBackground(false);
    cuon->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    lThe->addWidget(cuon);
    hang->addWidget(the);

    // The coordinator pointer may be null; the screen then shows no notice and switches no mode.
    if (dieuPhoi_) {
        // One list holds one type: the state's change is declared on the mode's face, beneath the station's.
        using TinHieu = void (CongDieuPhoiTram::*)();
        for (TinHieu tinHieu :
             std::initializer_list<TinHieu>{&CongDieuPhoiTram::thongBaoChanged, &CongDieuPhoiTram::donHienTaiChanged,
                                            &CongDieuPhoiTram::trangThaiChanged})
            connect(dieuPhoi_, tinHieu, this, [this] { lamMoi(); });
    }
    // Each model signal has its own refresh, so a new result list rebuilds only the result rows
    // and a serial check redraws only its line.
    connect(moHinh_, &MoHinhHangHoan::ketQuaTimDoi, this, [this] { xayDongKetQua(); });
    connect(moHinh_, &MoHinhHangHoan::timDoi, this, [this] { lamMoiBangTim(); });
    connect(moHinh_, &MoHinhHangHoan::toKhaiDoi, this, [this] { lamMoiToKhai(); });
    connect(moHinh_, &MoHinhHangHoan::doiChieuDoi, this, [this] { lamMoiDoiChieu(); });
    // Recording state, elapsed seconds and resolution all feed lamMoi: the badge text, which
    // button shows, and the preview's aspect ratio.
    if (camera_) {
        connect(camera_, &CongCameraManHinh::dangGhiDoi, this, [this] { lamMoi(); });
        connect(camera_, &CongCameraManHinh::giayDaGhiDoi, this, [this] { lamMoi(); });
        connect(camera_, &CongCameraManHinh::doPhanGiaiDoi, this, [this] { lamMoi(); });
    }
    // A theme change restyles the two form buttons, redraws the seal icon and recolours the
    // condition boxes.
    connect(&GiaoDien::ban(), &GiaoDien::daDoiNen, this, [this] { apMau(); });
    // A keyboard-wedge scanner types into whatever holds the keyboard: after every action of this screen the
    // keyboard goes back to the field that a scan belongs in, so a code scanned next is never lost.
    for (QPushButton* n : {static_cast<QPushButton*>(nutBatDau_), static_cast<QPushButton*>(nutDung_), nutTim_,
                           nutLuu_, nutKienTiep_})
        connect(n, &QPushButton::clicked, this, [this] { traBanPhim(); });
    // Return is also connected to timDon in taoBangTim; that connection was made earlier, so Qt
    // runs the search first and the focus return after it.
    connect(oTuKhoa_, &QLineEdit::returnPressed, this, [this] { traBanPhim(); });
    // Draws the initial state from the model, camera and coordinator without waiting for any of
    // their signals.
    noiKhungHinh();
    apMau();
    lamMoi();
    lamMoiBangTim();
    lamMoiToKhai();
}

void ManHinhHangHoan::taoCotTrai(QVBoxLayout* cot) {
    xemTruoc_ = new KhungCamera;

    // The hint's background is 78% opaque and it ignores the mouse, so clicks pass through to
    // whatever lies beneath it.
    goiYSeal_ = new KhungBo;
    goiYSeal_->datNen(BangMau::mauNen, 0.78);
    goiYSeal_->datBanKinh(12);
    goiYSeal_->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* lSeal = new QVBoxLayout(goiYSeal_);
    lSeal->setContentsMargins(18, 18, 18, 18);
    lSeal->setSpacing(10);
    hinhSeal_ = new QLabel;
    hinhSeal_->setAlignment(Qt::AlignHCenter);
    auto* chuSeal = new NhanGoiY(QStringLiteral("Chĩa camera vào kiện hàng KHI CÒN NGUYÊN SEAL"), BangMau::mauChuChinh,
                                 phongChu(15, QFont::DemiBold));
    chuSeal->setAlignment(Qt::AlignHCenter);
    auto* chuSeal2 = new NhanGoiY(QStringLiteral("Bấm quay trước, bóc sau. Quay từ lúc kiện còn kín thì sàn mới nhận."),
                                  BangMau::mauChuPhu, phongChu(12.5));
    chuSeal2->setAlignment(Qt::AlignHCenter);
    lSeal->addWidget(hinhSeal_);
    lSeal->addWidget(chuSeal);
    lSeal->addWidget(chuSeal2);

    huyHieu_ = new KhungBo;
    huyHieu_->datNen(BangMau::mauHoPhach);
    huyHieu_->datBanKinh(6);
    huyHieu_->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* lHuy = new QHBoxLayout(huyHieu_);
    lHuy->setContentsMargins(11, 5, 11, 5);
    lHuy->setSpacing(7);
    auto* cham = new KhungBo;
    cham->datNenCoDinh(Qt::white);
    cham->datBanKinh(-1);
    cham->setFixedSize(7, 7);
    // Text is filled in by lamMoi with the recorded time.
    chuHuyHieu_ = new NhanMau({}, BangMau::mauChuChinh, phongChu(12, QFont::DemiBold, true));
    chuHuyHieu_->datMauCoDinh(Qt::white);
    lHuy->addWidget(cham, 0, Qt::AlignVCenter);
    lHuy->addWidget(chuHuyHieu_);

    // This box has no aiming frame and no caption block; the camera box still takes a widget for each.
    auto* khongNham = new QWidget;
    auto* khongChuThich = new QWidget;
    khongNham->hide();
    khongChuThich->hide();
    // The box receives the preview, the seal hint and the badge; lamMoi flips the hint and badge
    // by recording state and then calls xepLai.
    hop_ = new HopCamera(xemTruoc_, khongNham, goiYSeal_, huyHieu_, khongChuThich);
    cot->addWidget(hop_, 1);

    auto* hangNut = new QHBoxLayout;
    hangNut->setSpacing(10);
    // Same text lamMoiBangTim uses when no order is chosen; it changes once an order is selected.
    nutBatDau_ = new NutVang(QStringLiteral("Bắt đầu quay (chưa chọn đơn)"));
    // Shown only while recording; lamMoi hides the start button then.
    nutDung_ = new NutDo(QStringLiteral("Dừng quay và khai báo"));
    // Colour is reset on every lamMoi: red for an error notice, green otherwise.
    chuThongBao_ = new NhanMau({}, BangMau::mauXanhLa, phongChu(12));
    chuThongBao_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    chuThongBao_->setWordWrap(true);
    hangNut->addWidget(nutBatDau_, 0, Qt::AlignVCenter);
    hangNut->addWidget(nutDung_, 0, Qt::AlignVCenter);
    // The notice takes most of the rest of the row, right-aligned, so a long error wraps instead of widening
    // the window; the spacer keeps the button at the left while no notice shows.
    hangNut->addStretch(1);
    hangNut->addWidget(chuThongBao_, 3, Qt::AlignVCenter);
    cot->addLayout(hangNut);

    auto* buoc = new KhungBo;
    buoc->datNen(BangMau::mauThe);
    buoc->datBanKinh(9);
    auto* lBuoc = new QVBoxLayout(buoc);
    lBuoc->setContentsMargins(12, 12, 12, 12);
    lBuoc->setSpacing(5);
    lBuoc->addWidget(
        new NhanMau(QStringLiteral("QUAY THEO ĐÚNG THỨ TỰ NÀY"), BangMau::mauChuPhu, phongGianChu(10.5, 1.3)));
    // Each step is numbered from 1, e.g. index 0 becomes "1. " followed by the first step;
    // qsizetype is cast to long long to match %lld.
    const QStringList& cac = cacBuocMoKien();
    for (qsizetype i = 0; i < cac.size(); ++i) {
        auto* d =
            nhanXuongDong(QString::asprintf("%lld", static_cast<long long>(i + 1)) + QStringLiteral(". ") + cac[i],
                          BangMau::mauChuPhu, phongChu(12.5));
        // Kept so cacDongBuoc can read the steps back.
        dongBuoc_.append(d);
        lBuoc->addWidget(d);
    }
    cot->addWidget(buoc);

    // Start and stop only ask the model; which button shows changes only when the camera reports
    // dangGhiDoi.
    connect(nutBatDau_, &QPushButton::clicked, moHinh_, &MoHinhHangHoan::batDauQuay);
    connect(nutDung_, &QPushButton::clicked, moHinh_, &MoHinhHangHoan::dungQuay);
}

QWidget* ManHinhHangHoan::taoBangTim() {
    auto* w = new QWidget;
    // Kept as a member because xayDongKetQua inserts the result rows into it, just above
    // chuKhongThay_.
    lopBangTim_ = new QVBoxLayout(w);
    lopBangTim_->setContentsMargins(0, 0, 0, 0);
    lopBangTim_->setSpacing(12);
    lopBangTim_->addWidget(new NhanMau(QStringLiteral("ĐƠN KHÁCH TRẢ VỀ"), BangMau::mauChuPhu, phongGianChu(11, 1.4)));
    lopBangTim_->addWidget(nhanXuongDong(
        QStringLiteral("Kiện hoàn thường không còn phiếu gốc. Tìm bằng số điện thoại khách là chắc nhất."),
        BangMau::mauChuPhu, phongChu(12.5)));
    auto* hangTim = new QHBoxLayout;
    oTuKhoa_ = new QLineEdit;
    oTuKhoa_->setPlaceholderText(QStringLiteral("Số điện thoại, tên khách, hoặc mã vận đơn"));
    oTuKhoa_->setClearButtonEnabled(false);
    nutTim_ = new QPushButton(QStringLiteral("Tìm"));
    nutTim_->setAutoDefault(false);
    hangTim->addWidget(oTuKhoa_, 1);
    hangTim->addWidget(nutTim_);
    lopBangTim_->addLayout(hangTim);

    // Shown only while an order is selected; lamMoiBangTim sets its visibility and veHopDonChon
    // fills it.
    hopDonChon_ = new KhungBo;
    hopDonChon_->datNen(BangMau::mauNen);
    hopDonChon_->datBanKinh(8);
    lopDonChon_ = new QVBoxLayout(hopDonChon_);
    lopDonChon_->setContentsMargins(12, 12, 12, 12);
    lopDonChon_->setSpacing(4);
    chuDaChon_ = nhanXuongDong({}, BangMau::mauChuChinh, phongChu(14, QFont::DemiBold));
    chuMaDon_ = new NhanMau({}, BangMau::mauXanhDuong, phongChu(12, QFont::Normal, true));
    chuMaDon_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lopDonChon_->addWidget(chuDaChon_);
    lopDonChon_->addWidget(chuMaDon_);
    lopBangTim_->addWidget(hopDonChon_);

    // Besides telling that nothing was found, this label is the insertion anchor for result rows.
    chuKhongThay_ =
        nhanXuongDong(QStringLiteral("Không tìm thấy đơn nào. Vẫn quay được — chọn xong sau cũng không sao."),
                      BangMau::mauHoPhach, phongChu(12.5));
    lopBangTim_->addWidget(chuKhongThay_);

    // Every keystroke updates the model's keyword; a search runs only on Return or the button.
    connect(oTuKhoa_, &QLineEdit::textChanged, moHinh_, &MoHinhHangHoan::datTuKhoa);
    connect(oTuKhoa_, &QLineEdit::returnPressed, moHinh_, &MoHinhHangHoan::timDon);
    connect(nutTim_, &QPushButton::clicked, moHinh_, &MoHinhHangHoan::timDon);
    return w;
}

QWidget* ManHinhHangHoan::taoToKhai() {
    auto* w = new QWidget;
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(14);
    l->addWidget(new NhanMau(QStringLiteral("KHAI BÁO KHI MỞ KIỆN"), BangMau::mauChuPhu, phongGianChu(11, 1.4)));

    chonLyDo_ = new QComboBox;
    napLuaChon(chonLyDo_, danhSachLyDo());
    themMuc(l, QStringLiteral("Khách trả vì"))->addWidget(chonLyDo_);

    auto* mucTinhTrang = themMuc(l, QStringLiteral("Tình trạng ghi nhận"));
    for (const MucChon& m : danhSachTinhTrang()) {
        auto* o = new QCheckBox(m.ten);
        // Pairs each condition id with its box in list order; oTinhTrang, lamMoiToKhai and apMau
        // look boxes up through these pairs.
        oTinhTrang_.append({m.id, o});
        mucTinhTrang->addWidget(o);
        const QString id = m.id;
        // toggled also fires for programmatic setChecked, which is why lamMoiToKhai blocks the
        // box's signals while it syncs it from the model.
        connect(o, &QCheckBox::toggled, moHinh_, [this, id](bool bat) { moHinh_->datTinhTrang(id, bat); });
    }

    auto* mucSerial = themMuc(l, QStringLiteral("Serial nhận về"));
    oSerial_ = new QLineEdit;
    oSerial_->setPlaceholderText(QStringLiteral("Gõ hoặc quét serial trên thân máy"));
    oSerial_->setFont(phongChu(14, QFont::Normal, true));
    // Filled by lamMoiDoiChieu with the result of comparing against the serials sent.
    dongDoiChieu_ = nhanXuongDong({}, BangMau::mauChuPhu, phongChu(12));
    mucSerial->addWidget(oSerial_);
    mucSerial->addWidget(dongDoiChieu_);

    chonXuLy_ = new QComboBox;
    napLuaChon(chonXuLy_, danhSachXuLy());
    themMuc(l, QStringLiteral("Xử lý"))->addWidget(chonXuLy_);

    oGhiChu_ = new QLineEdit;
    oGhiChu_->setPlaceholderText(QStringLiteral("Ví dụ: thiếu dây nguồn, vỏ hộp rách một góc"));
    themMuc(l, QStringLiteral("Ghi chú"))->addWidget(oGhiChu_);

    auto* hangNut = new QHBoxLayout;
    nutLuu_ = new QPushButton(QStringLiteral("Lưu tờ khai"));
    nutLuu_->setObjectName(QStringLiteral("nutLuuToKhai"));
    nutLuu_->setAutoDefault(false);
    nutLuu_->setFont(phongChu(13, QFont::DemiBold));
    nutKienTiep_ = new QPushButton(QStringLiteral("Xong, kiện tiếp theo"));
    nutKienTiep_->setAutoDefault(false);
    nutKienTiep_->setFont(phongChu(13));
    hangNut->addWidget(nutLuu_);
    hangNut->addWidget(nutKienTiep_);
    hangNut->addStretch(1);
    l->addLayout(hangNut);

    // Visible only after the model reports the declaration saved.
    chuDaLuu_ = nhanXuongDong(QStringLiteral("Đã lưu tờ khai vào hồ sơ video. Vào Tra cứu để mở lại bất cứ lúc nào."),
                              BangMau::mauXanhLa, phongChu(12.5));
    l->addWidget(chuDaLuu_);

    // Each index change sends the selected item's id through idDangChon, not the index.
    connect(chonLyDo_, &QComboBox::currentIndexChanged, moHinh_,
            [this] { moHinh_->datLyDo(idDangChon(chonLyDo_)); });
    connect(chonXuLy_, &QComboBox::currentIndexChanged, moHinh_,
            [this] { moHinh_->datXuLy(idDangChon(chonXuLy_)); });
    connect(oSerial_, &QLineEdit::textChanged, moHinh_, &MoHinhHangHoan::datSerialNhanVe);
    connect(oGhiChu_, &QLineEdit::textChanged, moHinh_, &MoHinhHangHoan::datGhiChu);
    connect(nutLuu_, &QPushButton::clicked, moHinh_, &MoHinhHangHoan::luuToKhai);
    connect(nutKienTiep_, &QPushButton::clicked, moHinh_, &MoHinhHangHoan::kienTiepTheo);
    return w;
}

// The engine's raw frames, before the caption, reach the GUI thread through its preview relay.
void ManHinhHangHoan::noiKhungHinh() {
    // Without a camera the preview stays unconnected and receives no frames.
    if (!camera_) return;
    connect(camera_, &CongCameraManHinh::khungMoi, xemTruoc_, &KhungCamera::hienKhung);
    // The preview reports its size back, so the camera can size the frames it sends to match.
    connect(xemTruoc_, &KhungCamera::kichThuocXemDoi, camera_, &CongCameraManHinh::datKichThuocXem);
}

void ManHinhHangHoan::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // The mode is set on every show, not once, because hideEvent resets it to packing.
    if (dieuPhoi_) dieuPhoi_->datCheDo(CongDieuPhoiTram::CheDo::hangHoan);
    // Opening the screen is the start of a search; a window restored from the taskbar keeps its focus.
    if (!e->spontaneous()) traBanPhim();
}

// The search field while the search shows, the serial field while the declaration is open.
void ManHinhHangHoan::traBanPhim() {
    // Skipped while hidden, so model signals or clicks arriving then do not take focus from
    // another screen.
    if (!isVisible()) return;
    // A hidden form means the search panel is showing.
    QLineEdit* o = toKhai_->isHidden() ? oTuKhoa_ : oSerial_;
    o->setFocus(Qt::OtherFocusReason);
}

void ManHinhHangHoan::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    // Leaving this screen always returns the coordinator to packing mode, so packing is the mode
    // whenever this screen is not shown.
    if (dieuPhoi_) dieuPhoi_->datCheDo(CongDieuPhoiTram::CheDo::dongGoi);
}

// ---- search ----

void ManHinhHangHoan::xayDongKetQua() {
    // Old rows leave the layout and hide at once; deleteLater defers the deletion to the event
    // loop, since a row's own click may be what led here.
    for (QPushButton* b : std::as_const(dongKetQua_)) {
        lopBangTim_->removeWidget(b);
        b->hide();
        b->deleteLater();
    }
    dongKetQua_.clear();
    // Rows go in at increasing positions before the not-found note, e.g. with the note at index 4,
    // three results take 4, 5 and 6 and the note moves to 7, keeping the model's order.
    int viTri = lopBangTim_->indexOf(chuKhongThay_);
    for (const DonHang& don : moHinh_->ketQuaTim()) {
        auto* nut = new NutKhungDong;
        // The object name carries the order id, which lamMoiBangTim compares to highlight the
        // chosen row.
        nut->setObjectName(don.id);
        nut->setFlat(true);
        nut->setCursor(Qt::PointingHandCursor);
        nut->setAutoDefault(false);
        // The button draws nothing itself; the KhungBo inside gives the row its look.
        nut->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; padding: 0; }"));
        auto* lNut = new QVBoxLayout(nut);
        lNut->setContentsMargins(0, 0, 0, 0);
        auto* hop = new KhungBo;
        // Mouse-transparent so clicks on the box reach the button behind it.
        hop->setAttribute(Qt::WA_TransparentForMouseEvents);
        hop->datBanKinh(8);
        auto* lHop = new QVBoxLayout(hop);
        lHop->setContentsMargins(10, 10, 10, 10);
        lHop->setSpacing(3);
        lHop->addWidget(
            nhanXuongDong(don.customerName.value_or(QStringLiteral("—")), BangMau::mauChuChinh, phongChu(13.5)));
        lHop->addWidget(nhanXuongDong(
            don.customerPhone.value_or(QStringLiteral("—")) + QStringLiteral(" · ") + hienThiNgay(don.createdAt),
            BangMau::mauChuPhu, phongChu(11.5)));
        lNut->addWidget(hop);
        // The order is captured by value, so the click still selects it after ketQuaTim returns a
        // new list.
        const DonHang banSao = don;
        connect(nut, &QPushButton::clicked, moHinh_, [this, banSao] { moHinh_->chonDon(banSao); });
        // Connected after the selection, so the focus returns only after chonDon has run.
        connect(nut, &QPushButton::clicked, this, [this] { traBanPhim(); });
        lopBangTim_->insertWidget(viTri++, nut);
        dongKetQua_.append(nut);
    }
}

void ManHinhHangHoan::lamMoiBangTim() {
    const std::optional<DonHang>& donChon = moHinh_->donChon();
    // Shows the model's keyword in the field without sending it back to the model.
    datChuNeuKhac(oTuKhoa_, moHinh_->tuKhoa());
    nutBatDau_->setText(donChon ? QStringLiteral("Bắt đầu quay mở kiện")
                                : QStringLiteral("Bắt đầu quay (chưa chọn đơn)"));
    // The two button texts differ in length, so the row's layout is asked to re-measure.
    nutBatDau_->updateGeometry();

    hopDonChon_->setVisible(donChon.has_value());
    veHopDonChon();
    for (QPushButton* nut : std::as_const(dongKetQua_)) {
        // Each row holds exactly one KhungBo, its frame, created in xayDongKetQua.
        auto* hop = nut->findChild<KhungBo*>();
        // A row is highlighted only when its id equals the chosen order's id; with no order chosen
        // every row gets the plain background.
        const bool chon = donChon && donChon->id == nut->objectName();
        if (chon)
            hop->datNen(BangMau::mauXanhDuong, 0.18);
        else
            hop->datNen(BangMau::mauNen);
    }
    // The model decides whether to show the not-found note, independently of the row count here.
    chuKhongThay_->setVisible(moHinh_->khongThayDon());
}

void ManHinhHangHoan::veHopDonChon() {
    // Old lines leave the layout at once, so they never show beside the new ones until deleted.
    for (NhanMau* d : std::as_const(dongMatHang_)) {
        lopDonChon_->removeWidget(d);
        d->hide();
        d->deleteLater();
    }
    dongMatHang_.clear();
    const std::optional<DonHang>& donChon = moHinh_->donChon();
    // With no order chosen only the old lines are cleared; lamMoiBangTim hides the box itself.
    if (!donChon) return;
    chuDaChon_->setText(QStringLiteral("Đã chọn: ") +
                        coLapHuong(donChon->customerName.value_or(QStringLiteral("khách chưa rõ tên"))));
    chuMaDon_->setText(MoHinhHangHoan::maHienThiDon(*donChon));
    for (const MatHang& mh : donChon->items) {
        // One line per item, e.g. a title with quantity 2 gives "· title ×2".
        auto* d = nhanXuongDong(QStringLiteral("· ") + coLapHuong(mh.title) + QStringLiteral(" ×") +
                                    QString::asprintf("%lld", static_cast<long long>(mh.quantity)),
                                BangMau::mauChuPhu, phongChu(12.5));
        lopDonChon_->addWidget(d);
        dongMatHang_.append(d);
    }
}

// ---- recording ----

void ManHinhHangHoan::lamMoi() {
    // A null camera counts as not recording, with an empty resolution and zero seconds.
    const CongCameraManHinh* cam = camera_;
    const bool dangGhi = cam && cam->dangGhi();
    hop_->datTiLe(tiLeKhung(cam ? cam->doPhanGiai() : QString()));
    goiYSeal_->setVisible(!dangGhi);
    huyHieu_->setVisible(dangGhi);
    chuHuyHieu_->setText(QStringLiteral("HÀNG HOÀN · ") + hienThiPhutGiay(cam ? cam->giayDaGhi() : 0));
    // Re-lays out the box after the hint and badge visibility and the aspect ratio have changed.
    hop_->xepLai();
    nutBatDau_->setVisible(!dangGhi);
    nutDung_->setVisible(dangGhi);
    // With no coordinator there is never a notice.
    const std::optional<QString> thongBao = dieuPhoi_ ? dieuPhoi_->thongBao() : std::nullopt;
    chuThongBao_->setVisible(thongBao.has_value());
    chuThongBao_->setText(thongBao.value_or(QString()));
    chuThongBao_->datMau(dieuPhoi_ && dieuPhoi_->thongBaoLaLoi() ? BangMau::mauDo : BangMau::mauXanhLa);
}

void ManHinhHangHoan::apMau() {
    // The save is the one action of the form that matters, so it is the filled button; "Đã lưu" shows
    // plainly disabled. The dark appearance's blue is too pale to carry white text, so there the label
    // takes the page's dark colour instead.
    const QColor chuNutLuu = GiaoDien::ban().nenHienTai() == CheDoNen::Toi ? BangMau::mauNen.mau() : QColor(Qt::white);
    nutLuu_->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %5; border: 1px solid %1; border-radius: 6px;"
                       " padding: 5px 14px; }"
                       " QPushButton:pressed { background: %2; }"
                       " QPushButton:disabled { background: transparent; color: %3; border-color: %4; }")
            .arg(BangMau::mauXanhDuong.mau().name(), BangMau::mauXanhDuong.mau(0.8).name(QColor::HexArgb),
                 BangMau::mauChuPhu.mau().name(), BangMau::mauVienThe.mau().name(), chuNutLuu.name()));
    // The plain companion of the save button, the same height and shape beside it.
    nutKienTiep_->setStyleSheet(
        QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %2; border-radius: 6px;"
                       " padding: 5px 14px; }"
                       " QPushButton:pressed { background: %3; }")
            .arg(BangMau::mauChuChinh.mau().name(), BangMau::mauVienThe.mau().name(),
                 BangMau::mauVienThe.mau(0.5).name(QColor::HexArgb)));
    // Redrawn here rather than once, so it follows both the theme colour and the screen's device
    // pixel ratio.
    hinhSeal_->setPixmap(
        veBieuTuong(QStringLiteral("hangHoan"), BangMau::mauHoPhach.mau(), kCoHinhSeal, devicePixelRatioF()));
    for (const auto& [id, o] : std::as_const(oTinhTrang_)) {
        // Conditions listed by tinhTrangCoVanDe show in red; all others use the main text colour.
        const QColor mau = tinhTrangCoVanDe().contains(id) ? BangMau::mauDo.mau() : BangMau::mauChuChinh.mau();
        QPalette p = o->palette();
        p.setColor(QPalette::WindowText, mau);
        p.setColor(QPalette::ButtonText, mau);
        o->setPalette(p);
    }
}

// ---- declaration ----

QCheckBox* ManHinhHangHoan::oTinhTrang(const QString& id) const {
    // A linear search over the pairs; an unknown id gives nullptr.
    for (const auto& [ma, o] : oTinhTrang_)
        if (ma == id) return o;
    return nullptr;
}

void ManHinhHangHoan::lamMoiToKhai() {
    const MoHinhHangHoan& m = *moHinh_;
    // The form shows exactly when the model holds a record from the recording just ended.
    const bool coForm = m.banGhiVuaQuay().has_value();
    // True only when the panels are about to swap, e.g. the form is hidden and a record now
    // exists; a refresh with no change leaves focus alone.
    const bool doiPhan = toKhai_->isHidden() == coForm;
    bangTim_->setVisible(!coForm);
    toKhai_->setVisible(coForm);
    // The form opens however the recording ended (the stop button, the length limit, a full disk): its
    // serial field takes the keyboard then, and the search field again when the form closes.
    if (doiPhan) traBanPhim();
    // Combo boxes are moved to the model's ids; text fields and boxes below are synced with
    // signals blocked so nothing echoes back.
    chonTheoId(chonLyDo_, m.lyDo());
    chonTheoId(chonXuLy_, m.xuLy());
    for (const auto& [id, o] : std::as_const(oTinhTrang_)) {
        const QSignalBlocker chan(o);
        o->setChecked(m.tinhTrang().contains(id));
    }
    datChuNeuKhac(oSerial_, m.serialNhanVe());
    datChuNeuKhac(oGhiChu_, m.ghiChu());
    nutLuu_->setText(m.daLuuKhai() ? QStringLiteral("Đã lưu") : QStringLiteral("Lưu tờ khai"));
    nutLuu_->setEnabled(!m.daLuuKhai());
    chuDaLuu_->setVisible(m.daLuuKhai());
}

void ManHinhHangHoan::lamMoiDoiChieu() {
    // With no record the line keeps its last text; the form is hidden then anyway.
    if (!moHinh_->banGhiVuaQuay()) return;
    const auto& [ketLuan, daGui] = moHinh_->doiChieu();
    const QString ds = noiCoLapHuong(daGui, QStringLiteral(", "));
    // An empty sent list is checked first, so it wins whatever the conclusion says.
    if (daGui.isEmpty()) {
        dongDoiChieu_->setText(
            QStringLiteral("Lúc gửi đi không ghi serial nào cho đơn này, nên không đối chiếu được."));
        dongDoiChieu_->datMau(BangMau::mauChuPhu);
        dongDoiChieu_->setFont(phongChu(12));
    } else if (ketLuan == CongSuaBanGhi::KetLuanSerial::khongDoiChieu) {
        dongDoiChieu_->setText(QStringLiteral("Serial đã gửi: ") + ds);
        dongDoiChieu_->datMau(BangMau::mauChuPhu);
        dongDoiChieu_->setFont(phongChu(12));
    } else if (ketLuan == CongSuaBanGhi::KetLuanSerial::khop) {
        dongDoiChieu_->setText(QStringLiteral("Khớp với serial đã gửi: ") + ds);
        dongDoiChieu_->datMau(BangMau::mauXanhLa);
        dongDoiChieu_->setFont(phongChu(12.5));
    } else {
        dongDoiChieu_->setText(QStringLiteral("KHÁC! Lúc gửi đi là ") + ds +
                               QStringLiteral(". Đây không phải máy đã gửi."));
        dongDoiChieu_->datMau(BangMau::mauDo);
        dongDoiChieu_->setFont(phongChu(12.5, QFont::DemiBold));
    }
}

// ---- read-back for tests and screenshots ----

QStringList ManHinhHangHoan::cacDongDonChon() const {
    // Returns an empty list when no order is selected, even if old labels still hold text.
    if (hopDonChon_->isHidden()) return {};
    QStringList kq{chuDaChon_->text(), chuMaDon_->text()};
    for (const NhanMau* d : dongMatHang_) kq << d->text();
    return kq;
}

// isHidden reports the widget's own flag, so these checks work even when the screen itself is not
// on screen.
bool ManHinhHangHoan::hienGoiYSeal() const {
    return !goiYSeal_->isHidden();
}
bool ManHinhHangHoan::hienHuyHieu() const {
    return !huyHieu_->isHidden();
}
QString ManHinhHangHoan::chuHuyHieu() const {
    return chuHuyHieu_->text();
}

// A hidden notice reads as no notice, even though its label still holds the last text.
std::optional<QString> ManHinhHangHoan::chuThongBao() const {
    if (chuThongBao_->isHidden()) return std::nullopt;
    return chuThongBao_->text();
}

QStringList ManHinhHangHoan::cacDongBuoc() const {
    QStringList kq;
    for (const NhanMau* d : dongBuoc_) kq << d->text();
    return kq;
}
