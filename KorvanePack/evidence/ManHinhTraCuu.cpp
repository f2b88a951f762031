/*
 * The video lookup screen. The left column holds a keyword box and the list of matching video
 * records; the right column shows the chosen record's player, details, return declaration, SHA-256
 * fingerprint and action buttons. tim() filters the store's records into ketQua_, lamMoiDanhSach
 * rebuilds the list from it, and choosing a row goes through chonTheoId, which rebuilds the detail
 * pane with taoChiTiet only when the record really changed. The check, export and open actions
 * keep their outcomes in optional fields, and lamMoiKetQua paints these onto labels kept from the
 * last built pane. Callbacks that answer later hold a QPointer and the record id.
 */
#include "evidence/ManHinhTraCuu.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMediaPlayer>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QShortcut>
#include <QShowEvent>
#include <QSplitter>
#include <QStackedWidget>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "shell/BangMau.h"
#include "shell/GiaoDien.h"
#include "shell/KhungBo.h"
#include "shell/NhanMau.h"
#include "shell/PhongChu.h"
#include "evidence/HoSoBangChung.h"
#include "evidence/MoTepHeThong.h"
#include "evidence/NutThuong.h"
#include "evidence/TrinhPhatVideo.h"
#include "evidence/VeDongKetQua.h"
#include "store/HuongChu.h"
#include "store/KhoDuLieu.h"
#include "store/MucChon.h"
#include "store/TienIch.h"
#include "store/TimTepVideo.h"

namespace {

// A precomposed and a decomposed accented letter must count as the same letter, so both sides are
// composed before the substring test.
bool chua(const QString& trong, const QString& can) {
    // Case is kept as it is, and an empty searched text is contained in any string.
    return trong.normalized(QString::NormalizationForm_C).contains(can.normalized(QString::NormalizationForm_C));
}

// An absent field never matches. A present one is passed through chuanHoaMa first, so the caller
// must pass the keyword already put through chuanHoaMa.
bool chuaMa(const std::optional<QString>& truong, const QString& tuKhoaChuan) {
    return truong && chua(chuanHoaMa(*truong), tuKhoaChuan);
}

// A one-pixel rule in the card border colour, placed under each row of details.
QWidget* duongKe() {
    auto* k = new KhungBo;
    k->datNen(BangMau::mauVienThe);
    k->setFixedHeight(1);
    return k;
}

// The prominent button: the accent fill, dimmed while it cannot be pressed. Its label takes the page colour,
// which reads on the light accent of the dark appearance as well as on the deep one of the light appearance.
void toMauNoiBat(QPushButton* n) {
    // The button's own palette is the starting point, so the roles left untouched keep their
    // style. Active and Inactive are both set so the fill stays while the window is not focused.
    QPalette p = n->palette();
    for (auto nhom : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(nhom, QPalette::Button, BangMau::mauXanhDuong.mau());
        p.setColor(nhom, QPalette::ButtonText, BangMau::mauNen.mau());
    }
    // The disabled roles take the same two colours, passed through mau with 0.45 and 0.7.
    p.setColor(QPalette::Disabled, QPalette::Button, BangMau::mauXanhDuong.mau(0.45));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, BangMau::mauNen.mau(0.7));
    n->setPalette(p);
}

// The buttons of the detail pane in as many rows as its width needs: at the smallest window one row of four is
// wider than the pane, and a pane that scrolls sideways hides the values beside their labels.
class HangNutXuong : public QWidget {
public:
    // The widget is parented here but not put into a layout: xep alone gives it its place.
    // updateGeometry makes the enclosing layout ask for heightForWidth again.
    void them(QWidget* w) {
        w->setParent(this);
        cacNut_.append(w);
        updateGeometry();
    }
    bool hasHeightForWidth() const override { return true; }
    // The height is measured by a dry run of the same flow that places the buttons.
    int heightForWidth(int rong) const override { return xep(rong, false); }
    // The width of every visible button side by side, counting a gap after each one; at that width
    // all of them fit in one row.
    QSize sizeHint() const override {
        int rong = 0;
        for (QWidget* w : cacNut_)
            if (!w->isHidden()) rong += w->sizeHint().width() + kKhe;
        return {rong, xep(rong, false)};
    }
    // Only the widest button, hidden ones included, needs to fit, because each button can take a
    // row of its own.
    QSize minimumSizeHint() const override {
        int rong = 0;
        for (QWidget* w : cacNut_) rong = std::max(rong, w->sizeHint().width());
        return {rong, xep(rong, false)};
    }

protected:
    void resizeEvent(QResizeEvent*) override { xep(width(), true); }
    // Qt posts a LayoutRequest when a child's hint or visibility changes, for example when the
    // progress bar is shown or hidden. The row then re-reports its size and places its buttons
    // again.
    bool event(QEvent* e) override {
        if (e->type() == QEvent::LayoutRequest) {
            updateGeometry();
            xep(width(), true);
        }
        return QWidget::event(e);
    }

private:
    static constexpr int kKhe = 8;
    // A greedy flow that puts buttons left to right and starts a new row when the next one would
    // pass rong. The x > 0 test lets a button wider than rong still take a row alone. Example at
    // rong 300 with widths 180, 120 and 100, all 30 tall: the second button would end at 308, so
    // it wraps to y 38 and ends at 128; the third ends at 228 and stays on that row; the result is
    // 68. With datCho false nothing is moved.
    int xep(int rong, bool datCho) const {
        int x = 0, y = 0, caoHang = 0;
        for (QWidget* w : cacNut_) {
            if (w->isHidden()) continue;
            // A button's minimum (its style's least height) outweighs its hint, as it would in a layout.
            const QSize c = w->sizeHint().expandedTo(w->minimumSize()).boundedTo(w->maximumSize());
            if (x > 0 && x + c.width() > rong) {
                x = 0;
                y += caoHang + kKhe;
                caoHang = 0;
            }
            if (datCho) w->setGeometry(x, y, c.width(), c.height());
            x += c.width() + kKhe;
            caoHang = std::max(caoHang, c.height());
        }
        return y + caoHang;
    }
    QList<QWidget*> cacNut_;
};

// The fingerprint wraps anywhere, since it has no spaces, yet copies as the one line it is.
class ChuVanTay : public QTextEdit {
public:
    // Read-only, frameless, transparent, with no scroll bars and no document margin, so it looks
    // like a label. The height-for-width policy lets a layout give it the height that its wrapped
    // text needs.
    explicit ChuVanTay(const QString& chu) {
        setReadOnly(true);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setWordWrapMode(QTextOption::WrapAnywhere);
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        setFocusPolicy(Qt::NoFocus);
        viewport()->setAutoFillBackground(false);
        setAutoFillBackground(false);
        setStyleSheet(QStringLiteral("QTextEdit { background: transparent; }"));
        document()->setDocumentMargin(0);
        setPlainText(chu);
        QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
        sp.setHeightForWidth(true);
        setSizePolicy(sp);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int rong) const override {
        // A clone is laid out at the asked width, so the width of the shown document is left
        // alone; the clone is deleted before returning.
        QTextDocument* d = document()->clone();
        d->setTextWidth(rong);
        const int cao = int(std::ceil(d->size().height()));
        delete d;
        // Even at a width that yields no height, one line of the font is returned.
        return std::max(cao, fontMetrics().height());
    }
    // The preferred width is the whole fingerprint on one line.
    QSize sizeHint() const override { return {fontMetrics().horizontalAdvance(toPlainText()), heightForWidth(width())}; }
    // It may shrink to about eight average characters and then wrap.
    QSize minimumSizeHint() const override { return {fontMetrics().averageCharWidth() * 8, fontMetrics().height()}; }

protected:
    void resizeEvent(QResizeEvent* e) override {
        QTextEdit::resizeEvent(e);
        // A change of width changes the wrapped height, so the layout is told to ask again; a
        // change of height alone is not reported.
        if (e->oldSize().width() != e->size().width()) updateGeometry();
    }
};

// A demi-bold font with letter spacing added in absolute units. The pane uses it for its small
// upper-case headings.
QFont phongGianChu(double co, double gian) {
    QFont f = phongChu(co, QFont::DemiBold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, gian);
    return f;
}

}  // namespace

ManHinhTraCuu::ManHinhTraCuu(const KhoDuLieu& kho, QString tenShop, LayMaMay layMaMay, QWidget* parent)
    : ManHinhTraCuu(kho, std::move(tenShop), std::move(layMaMay), *new MoTepHeThong, parent) {
    // moTepRieng_ takes ownership, so the opener is deleted together with the screen.
    moTepRieng_.reset(&moTep_);
}

ManHinhTraCuu::ManHinhTraCuu(const KhoDuLieu& kho, QString tenShop, LayMaMay layMaMay, MoTep& moTep, QWidget* parent)
    : QWidget(parent), kho_(kho), tenShop_(std::move(tenShop)), layMaMay_(std::move(layMaMay)), moTep_(moTep) {
    auto* nen = KhungBo::phuNenTrang(this);
    auto* lNen = new QVBoxLayout(nen);
    lNen->setContentsMargins(0, 0, 0, 0);
    auto* tach = new QSplitter(Qt::Horizontal, nen);
    // Neither column can be dragged shut; together with the minimum widths below, each keeps room
    // for its content.
    tach->setChildrenCollapsible(false);
    lNen->addWidget(tach);

    // Left column: the search and its results.
    auto* trai = new QWidget;
    trai->setMinimumWidth(420);
    auto* cotTrai = new QVBoxLayout(trai);
    cotTrai->setContentsMargins(20, 20, 20, 20);
    cotTrai->setSpacing(12);
    cotTrai->addWidget(new NhanMau(QStringLiteral("Tra cứu video"), BangMau::mauChuChinh, phongChu(22, QFont::Bold)));
    auto* goiY = new NhanMau(QStringLiteral("Gõ mã vận đơn, mã đơn, số điện thoại hoặc tên khách."), BangMau::mauChuPhu,
                             phongChu(13));
    goiY->setWordWrap(true);
    cotTrai->addWidget(goiY);
    auto* hangTim = new QHBoxLayout;
    hangTim->setSpacing(8);
    oTim_ = new QLineEdit;
    oTim_->setPlaceholderText(QStringLiteral("Ví dụ: 862252454559, 0901234567"));
    oTim_->setClearButtonEnabled(true);
    oTim_->setFont(phongChu(13));
    oTim_->setMinimumHeight(30);
    auto* nutTim = nutThuong(QStringLiteral("Tìm"));
    nutTim->setAutoDefault(false);
    hangTim->addWidget(oTim_, 1);
    hangTim->addWidget(nutTim);
    cotTrai->addLayout(hangTim);
    // textEdited fires only for the user's own edits, not for setText. The keyword is stored here,
    // and a search runs only on Return, on the button or on the shortcut.
    connect(oTim_, &QLineEdit::textEdited, this, [this](const QString& s) { tuKhoa_ = s; });
    connect(oTim_, &QLineEdit::returnPressed, this, [this] { tim(); });
    connect(nutTim, &QPushButton::clicked, this, [this] { tim(); });
    // Return pressed anywhere inside this screen runs a search with the stored keyword, whichever
    // child has the focus.
    auto* phimTim = new QShortcut(QKeySequence(Qt::Key_Return), this);
    phimTim->setContext(Qt::WidgetWithChildrenShortcut);
    connect(phimTim, &QShortcut::activated, this, [this] { tim(); });

    // Page 0 is the list and page 1 the no-match text; lamMoiDanhSach picks the page.
    trai_ = new QStackedWidget;
    danhSach_ = new QListWidget;
    danhSach_->setSelectionMode(QAbstractItemView::SingleSelection);
    danhSach_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    danhSach_->setSpacing(2);
    danhSach_->setItemDelegate(new VeDongKetQua(danhSach_));
    // Uniform sizes let the list size all rows from one row instead of measuring each one.
    danhSach_->setUniformItemSizes(true);
    danhSach_->setMouseTracking(true);
    // When the appearance changes, the rows are repainted so that they take the new colours.
    connect(&GiaoDien::ban(), &GiaoDien::daDoiNen, danhSach_, [this] { danhSach_->viewport()->update(); });
    auto* trongTrai = new NhanMau(QStringLiteral("Không có video nào khớp."), BangMau::mauChuPhu, phongChu(13));
    trongTrai->setAlignment(Qt::AlignCenter);
    trai_->addWidget(danhSach_);
    trai_->addWidget(trongTrai);
    cotTrai->addWidget(trai_, 1);
    // Selections made by the code while it fills or syncs the list are ignored here. An empty
    // selection is also ignored, so the record on show stays. The record id is read from each
    // row's UserRole.
    connect(danhSach_, &QListWidget::itemSelectionChanged, this, [this] {
        if (dangDienDanhSach_) return;
        const auto chon = danhSach_->selectedItems();
        if (chon.isEmpty()) return;
        chonTheoId(chon.first()->data(Qt::UserRole).toString());
    });
    tach->addWidget(trai);

    // Right column: the selected record.
    phai_ = new QStackedWidget;
    phai_->setMinimumWidth(380);
    auto* trongPhai = new NhanMau(QStringLiteral("Chọn một dòng để xem video."), BangMau::mauChuPhu, phongChu(13));
    trongPhai->setAlignment(Qt::AlignCenter);
    cuon_ = new QScrollArea;
    cuon_->setWidgetResizable(true);
    cuon_->setFrameShape(QFrame::NoFrame);
    // The vertical bar is always shown, so the pane keeps its width when the details grow taller
    // than it, and the buttons and values don't wrap again.
    cuon_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Never sideways: the buttons and the values wrap to the pane's width, so a value is never out of sight
    // beside its label.
    cuon_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    cuon_->viewport()->setAutoFillBackground(false);
    phai_->addWidget(trongPhai);
    phai_->addWidget(cuon_);
    tach->addWidget(phai_);
    // With stretch 2 to 3 the detail column takes the larger share when the window grows; 500 and
    // 750 are the starting widths.
    tach->setStretchFactor(0, 2);
    tach->setStretchFactor(1, 3);
    tach->setSizes({500, 750});

    // Nothing has been searched or chosen yet, so the list shows its no-match page and the details
    // show their hint until showEvent runs the first search.
    lamMoiDanhSach();
    lamMoiChiTiet();
}

ManHinhTraCuu::~ManHinhTraCuu() = default;

void ManHinhTraCuu::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // A window restored from the taskbar is not the screen being opened again: its results stay.
    if (e->spontaneous()) return;
    // The search runs again with the current keyword, so recordings made since the last visit
    // appear in the list.
    tim();
    // A scanner types into whatever holds the keyboard: opening the screen is the start of a search.
    oTim_->setFocus(Qt::OtherFocusReason);
}

// Sets the keyword and mirrors it into the box without running a search. setText raises no
// textEdited, so the two never loop.
void ManHinhTraCuu::datTuKhoa(const QString& tuKhoa) {
    tuKhoa_ = tuKhoa;
    if (oTim_->text() != tuKhoa) oTim_->setText(tuKhoa);
}

// The code, tracking number, order number and phone are compared after chuanHoaMa. The name is
// compared in lower case against the raw keyword, so "an" matches "Lan".
bool ManHinhTraCuu::khop(const BanGhiVideo& bg, const QString& tuKhoaChuan, const QString& tuKhoa) {
    if (chua(chuanHoaMa(bg.code), tuKhoaChuan)) return true;
    if (chuaMa(bg.trackingNumber, tuKhoaChuan)) return true;
    if (chuaMa(bg.orderNumber, tuKhoaChuan)) return true;
    if (chuaMa(bg.customerPhone, tuKhoaChuan)) return true;
    // The name is matched on the keyword as typed: spaces around it are part of what the user asked for.
    return bg.customerName && chua(bg.customerName->toLower(), tuKhoa.toLower());
}

// Newest start time first. The sort is stable, so records with equal start times keep the store's
// order.
void ManHinhTraCuu::sapXepKetQua(QList<BanGhiVideo>& ds) {
    std::stable_sort(ds.begin(), ds.end(),
                     [](const BanGhiVideo& a, const BanGhiVideo& b) { return a.startedAt > b.startedAt; });
}

void ManHinhTraCuu::tim() {
    // A search starts over, so any integrity verdict on show is dropped.
    ketQuaKiemTra_.reset();
    QList<BanGhiVideo> ds;
    // An empty keyword lists every record that is not deleted.
    const bool loc = !tuKhoa_.isEmpty();
    const QString chuan = loc ? chuanHoaMa(tuKhoa_) : QString();
    for (const BanGhiVideo& bg : kho_.videoTheoId()) {
        if (bg.daXoa()) continue;
        if (loc && !khop(bg, chuan, tuKhoa_)) continue;
        ds.append(bg);
    }
    // dangChon_ is left as it is: the rebuilt list highlights it again if it is still among the
    // results, and its details stay on show even when it is not.
    sapXepKetQua(ds);
    ketQua_ = std::move(ds);
    lamMoiDanhSach();
    lamMoiKetQua();
}

// The id of the record on show, or nullopt when none is chosen.
std::optional<QString> ManHinhTraCuu::idDangChon() const {
    if (!dangChon_) return std::nullopt;
    return dangChon_->id;
}

// The id is looked up only in the current results, so an unknown id, or nullopt, clears the
// selection.
void ManHinhTraCuu::chonTheoId(const std::optional<QString>& id) {
    std::optional<BanGhiVideo> moi;
    if (id) {
        auto it = std::find_if(ketQua_.cbegin(), ketQua_.cend(), [&](const BanGhiVideo& bg) { return bg.id == *id; });
        if (it != ketQua_.cend()) moi = *it;
    }
    // The same record with equal thanhDong() counts as unchanged. Choosing it again then keeps the
    // pane, the player's position and the verdict.
    const bool giongHet = (moi.has_value() == dangChon_.has_value()) &&
                          (!moi || (moi->id == dangChon_->id && moi->thanhDong() == dangChon_->thanhDong()));
    // A verdict and an export message speak of one record: under another they would vouch for a file they
    // never looked at. A record reloaded with other contents gets no verdict either.
    if (!giongHet) ketQuaKiemTra_.reset();
    // An export message is kept only while the record it was made for is selected.
    if (ketQuaXuat_ && (!moi || moi->id != idKetQuaXuat_)) ketQuaXuat_.reset();
    dangChon_ = std::move(moi);
    if (!giongHet) lamMoiChiTiet();
    // Keep the list's highlight in step when the selection comes from the code rather than a click.
    dangDienDanhSach_ = true;
    for (int i = 0; i < danhSach_->count(); ++i) {
        QListWidgetItem* it = danhSach_->item(i);
        it->setSelected(dangChon_ && it->data(Qt::UserRole).toString() == dangChon_->id);
    }
    dangDienDanhSach_ = false;
}

// The recorded path is resolved against the data folder in use; nullopt when no file is found
// there.
std::optional<QString> ManHinhTraCuu::tepDangChon() const {
    if (!dangChon_) return std::nullopt;
    return timTepVideo(kho_.thuMucGoc(), dangChon_->filePath);
}

bool ManHinhTraCuu::coFile() const {
    return tepDangChon().has_value();
}

// Four verdicts, chosen in order: the file is gone, the file can't be read, a record found at
// startup compared with the time it was found, and a plain comparison with the stored SHA-256. The
// hash is computed before this method returns.
void ManHinhTraCuu::kiemTraNguyenVen() {
    if (!dangChon_) return;
    const std::optional<QString> tep = tepDangChon();
    if (!tep) {
        ketQuaKiemTra_ = KetQuaKiemTra{false, kKhongConFile};
    } else if (const auto vt = sha256CuaTep(*tep); !vt) {
        ketQuaKiemTra_ = KetQuaKiemTra{false, kKhongDocDuoc};
    } else if (dangChon_->timThayLucKhoiDong()) {
        const QString luc = hienThiNgay(dangChon_->foundAt);
        ketQuaKiemTra_ = vt->sha256 == dangChon_->sha256 ? KetQuaKiemTra{true, kNguyenVenTimThay.arg(luc)}
                                                         : KetQuaKiemTra{false, kKhongKhopTimThay.arg(luc)};
    } else if (vt->sha256 == dangChon_->sha256) {
        ketQuaKiemTra_ = KetQuaKiemTra{true, kNguyenVen};
    } else {
        ketQuaKiemTra_ = KetQuaKiemTra{false, kKhongKhop};
    }
    lamMoiKetQua();
}

void ManHinhTraCuu::xuatHoSo() {
    // Nothing happens with no record chosen or while an export is running. dangXuat_ disables the
    // button and shows the progress bar until the callback clears it.
    if (!dangChon_ || dangXuat_) return;
    dangXuat_ = true;
    ketQuaXuat_.reset();
    lamMoiKetQua();

    // A copy, so a later change of selection doesn't alter what is being exported.
    const BanGhiVideo bg = *dangChon_;
    std::optional<DonHang> don;
    // A record with no order, or whose order is not in the store, is exported with nullopt.
    if (bg.orderId) {
        auto it = kho_.donTheoId().constFind(*bg.orderId);
        if (it != kho_.donTheoId().cend()) don = *it;
    }
    // Both are taken now, so the dossier states the journal and the machine as they were when it was asked for;
    // the journal's check up to this point runs with the export, off this thread.
    const NhatKy::AnhKiemTra nhatKy = kho_.nhatKy().chupDeKiemTra();
    const QString maMay = layMaMay_ ? layMaMay_() : QString();
    QPointer<ManHinhTraCuu> toi = this;
    HoSoBangChung::xuatNen(bg, don, tenShop_, kho_.thuMucGoc(), true, nhatKy, maMay, this,
                           [toi, id = bg.id](std::optional<HoSoBangChung::KetQua> kq, QString loi) {
                               if (!toi) return;
                               // Shown only under the record it was asked for, whatever is selected by now.
                               toi->idKetQuaXuat_ = id;
                               if (kq) {
                                   // lamMoiKetQua colours the message green only when it starts
                                   // with "Đã xuất" and red otherwise, so the start of this text
                                   // also decides its colour.
                                   toi->ketQuaXuat_ = QStringLiteral("Đã xuất ") + QString::number(kq->soKhungHinh) +
                                                      QStringLiteral(" khung hình") +
                                                      (kq->coVideo ? QStringLiteral(" kèm bản sao video") : QString()) +
                                                      QStringLiteral(" vào thư mục HoSo. Hồ sơ nằm ở: ") +
                                                      QDir::toNativeSeparators(kq->thuMuc);
                                   // Opens the new dossier folder itself. A failure is shown only
                                   // if that record is still selected.
                                   toi->hienThuMuc(kq->thuMuc, kq->thuMuc, id);
                               } else {
                                   toi->ketQuaXuat_ = loi;
                               }
                               toi->dangXuat_ = false;
                               toi->lamMoiKetQua();
                               // daXuatXong is emitted on failure as well as on success.
                               emit toi->daXuatXong();
                           });
}

// Clears the previous error first. When no file is found, the recorded path is handed to the
// opener, so that its failure message names a path the user can look for.
void ManHinhTraCuu::moVideo() {
    if (!dangChon_) return;
    loiMoVideo_.reset();
    lamMoiKetQua();
    QPointer<ManHinhTraCuu> toi = this;
    const QString id = dangChon_->id;
    const QString duongDan = tepDangChon().value_or(dangChon_->filePath);
    moTep_.moTep(duongDan, [toi, id, duongDan](bool moDuoc) {
        // The answer may come after another record was chosen: it belongs to the one it was asked for.
        if (moDuoc || !toi || !toi->dangChon_ || toi->dangChon_->id != id) return;
        toi->loiMoVideo_ = kKhongMoDuocVideo.arg(QDir::toNativeSeparators(duongDan));
        toi->lamMoiKetQua();
    });
}

// Shows the folder of the resolved file, or of the recorded path when nothing is found.
void ManHinhTraCuu::moThuMuc() {
    if (!dangChon_) return;
    const QString tep = tepDangChon().value_or(dangChon_->filePath);
    hienThuMuc(tep, QFileInfo(tep).absolutePath(), dangChon_->id);
}

// A desktop with no file manager must not leave the button doing nothing: the screen says so, with the folder
// to go to by hand, under the record it was asked for.
void ManHinhTraCuu::hienThuMuc(const QString& duongDan, const QString& thuMuc, const QString& id) {
    // An old error is cleared only if the asked record is still the one on show.
    if (dangChon_ && dangChon_->id == id) {
        loiMoVideo_.reset();
        lamMoiKetQua();
    }
    QPointer<ManHinhTraCuu> toi = this;
    moTep_.hienTrongThuMuc(duongDan, [toi, id, thuMuc](bool moDuoc) {
        if (moDuoc || !toi || !toi->dangChon_ || toi->dangChon_->id != id) return;
        toi->loiMoVideo_ = kKhongMoDuocThuMuc.arg(QDir::toNativeSeparators(thuMuc));
        toi->lamMoiKetQua();
    });
}

// Every row is rebuilt with painting turned off. The guard keeps clear() and setSelected() from
// reaching chonTheoId. The record on show is highlighted again if it is among the results.
void ManHinhTraCuu::lamMoiDanhSach() {
    dangDienDanhSach_ = true;
    danhSach_->setUpdatesEnabled(false);
    danhSach_->clear();
    for (const BanGhiVideo& bg : ketQua_) {
        auto* muc = new QListWidgetItem;
        VeDongKetQua::dienMuc(*muc, bg);
        danhSach_->addItem(muc);
        if (dangChon_ && dangChon_->id == bg.id) muc->setSelected(true);
    }
    danhSach_->setUpdatesEnabled(true);
    dangDienDanhSach_ = false;
    trai_->setCurrentIndex(ketQua_.isEmpty() ? 1 : 0);
}

// A label on the left and its value on the right, aligned to the right, wrapping and selectable,
// with a rule underneath. The value gets stretch 1, so it takes the free width and wraps rather
// than widening the pane. The "giaTri" object name lets the value be found by name.
QWidget* ManHinhTraCuu::dongThongTin(const QString& nhan, const QString& giaTri, bool donCach) {
    auto* dong = new QWidget;
    auto* cot = new QVBoxLayout(dong);
    cot->setContentsMargins(0, 0, 0, 0);
    cot->setSpacing(0);
    auto* hang = new QHBoxLayout;
    hang->setContentsMargins(0, 6, 0, 6);
    auto* n = new NhanMau(nhan, BangMau::mauChuPhu, phongChu(12.5));
    auto* g = new NhanMau(giaTri, BangMau::mauChuChinh, phongChu(13.5, QFont::DemiBold, donCach));
    g->setObjectName(QStringLiteral("giaTri"));
    g->setTextInteractionFlags(Qt::TextSelectableByMouse);
    g->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    g->setWordWrap(true);
    hang->addWidget(n, 0, Qt::AlignTop);
    hang->addStretch(1);
    hang->addWidget(g, 1);
    cot->addLayout(hang);
    cot->addWidget(duongKe());
    return dong;
}

// Builds the whole pane for one record. It also stores the player and the widgets that
// lamMoiKetQua updates later: the export and open-video buttons, the progress bar, the error and
// export labels and the verdict box.
QWidget* ManHinhTraCuu::taoChiTiet(const BanGhiVideo& bg) {
    auto* w = new QWidget;
    auto* cot = new QVBoxLayout(w);
    cot->setContentsMargins(20, 20, 20, 20);
    cot->setSpacing(14);

    // A new player per selected record, so a record never inherits another's position.
    if (const std::optional<QString> tep = tepDangChon()) {
        trinhPhat_ = new TrinhPhatVideo(*tep);
        trinhPhat_->setFixedHeight(260);
        cot->addWidget(trinhPhat_);
        // Found in the data folder in use, not where it was recorded: the folder was copied or its drive moved.
        if (*tep != bg.filePath) {
            auto* cho = new NhanMau(kNamOChoKhac.arg(QDir::toNativeSeparators(*tep)), BangMau::mauChuPhu, phongChu(12));
            cho->setObjectName(QStringLiteral("choTepMoi"));
            cho->setWordWrap(true);
            cho->setTextInteractionFlags(Qt::TextSelectableByMouse);
            cot->addWidget(cho);
        }
    } else {
        // Without a file there is no player, and the pane says the file is gone in red.
        trinhPhat_ = nullptr;
        auto* mat = new NhanMau(kKhongConFile, BangMau::mauDo, phongChu(13));
        mat->setObjectName(QStringLiteral("khongConFile"));
        cot->addWidget(mat);
    }

    auto* thongTin = new QVBoxLayout;
    thongTin->setSpacing(0);
    // An absent field shows kyHieuTrong.
    const auto hoacGach = [](const std::optional<QString>& s) { return s ? *s : kyHieuTrong; };
    thongTin->addWidget(dongThongTin(QStringLiteral("Mã quét"), bg.code, true));
    thongTin->addWidget(dongThongTin(QStringLiteral("Mã vận đơn"), hoacGach(bg.trackingNumber), true));
    thongTin->addWidget(
        dongThongTin(QStringLiteral("Đơn hàng"), bg.orderNumber ? "#" + *bg.orderNumber : kyHieuTrong, true));
    thongTin->addWidget(dongThongTin(QStringLiteral("Khách"), hoacGach(bg.customerName), false));
    thongTin->addWidget(dongThongTin(QStringLiteral("Thời lượng"), hienThiPhutGiay(bg.durationSec), true));
    // The serial row appears only when the list of serials is not empty.
    if (bg.serials && !bg.serials->isEmpty())
        thongTin->addWidget(dongThongTin(QStringLiteral("Serial đã gửi"), noiCoLapHuong(*bg.serials, ", "), true));
    // Only records found at startup get a row that names their origin.
    if (bg.timThayLucKhoiDong()) {
        QWidget* nguon = dongThongTin(QStringLiteral("Bản ghi"), HoSoBangChung::nguonBanGhi(bg), false);
        nguon->setObjectName(QStringLiteral("nguonBanGhi"));
        thongTin->addWidget(nguon);
    }
    cot->addLayout(thongTin);

    // The reason and the decision are shown by the names that their ids have in the choice lists.
    // Each condition becomes a bullet, in red when it is listed in tinhTrangCoVanDe.
    if (bg.returnInfo) {
        const KhaiBaoHoan& kb = *bg.returnInfo;
        auto* hoan = new QVBoxLayout;
        hoan->setSpacing(0);
        auto* dau =
            new NhanMau(QStringLiteral("KHAI BÁO KHI MỞ KIỆN HOÀN"), BangMau::mauHoPhach, phongGianChu(10.5, 1.2));
        dau->setContentsMargins(0, 6, 0, 4);
        hoan->addWidget(dau);
        hoan->addWidget(dongThongTin(QStringLiteral("Khách trả vì"), tenMucChon(danhSachLyDo(), kb.reason), false));
        hoan->addWidget(dongThongTin(QStringLiteral("Serial nhận về"), hoacGach(kb.serial), true));
        hoan->addWidget(dongThongTin(QStringLiteral("Xử lý"), tenMucChon(danhSachXuLy(), kb.decision), false));
        if (!kb.conditions.isEmpty()) {
            auto* khoi = new QWidget;
            khoi->setObjectName(QStringLiteral("tinhTrang"));
            auto* lk = new QVBoxLayout(khoi);
            lk->setContentsMargins(0, 6, 0, 6);
            lk->setSpacing(4);
            for (const QString& id : kb.conditions) {
                const bool vanDe = tinhTrangCoVanDe().contains(id);
                lk->addWidget(new NhanMau(QStringLiteral("· ") + tenMucChon(danhSachTinhTrang(), id),
                                          vanDe ? BangMau::mauDo : BangMau::mauChuPhu, phongChu(12.5)));
            }
            hoan->addWidget(khoi);
        }
        // A note that is absent or empty adds no row.
        if (kb.note && !kb.note->isEmpty()) hoan->addWidget(dongThongTin(QStringLiteral("Ghi chú"), *kb.note, false));
        cot->addLayout(hoan);
    }

    auto* vanTay = new QVBoxLayout;
    vanTay->setSpacing(5);
    // A found file's fingerprint dates from when it was found, not from when it was filmed.
    auto* dauVanTay =
        new NhanMau(bg.timThayLucKhoiDong() ? QStringLiteral("DẤU VÂN TAY SHA-256 · LẤY LÚC TÌM THẤY FILE")
                                            : QStringLiteral("DẤU VÂN TAY SHA-256"),
                    BangMau::mauChuPhu, phongGianChu(10.5, 1.2));
    dauVanTay->setObjectName(QStringLiteral("dauVanTay"));
    vanTay->addWidget(dauVanTay);
    auto* sha = new ChuVanTay(bg.sha256);
    sha->setObjectName(QStringLiteral("sha256"));
    sha->setFont(phongChu(10.5, QFont::Normal, true));
    const auto toMauVanTay = [sha] {
        QPalette p = sha->palette();
        p.setColor(QPalette::Text, BangMau::mauChuPhu.mau());
        sha->setPalette(p);
    };
    toMauVanTay();
    // The colour is set once by value, so it is set again whenever the appearance changes; the
    // connection ends with the widget.
    connect(&GiaoDien::ban(), &GiaoDien::daDoiNen, sha, toMauVanTay);
    vanTay->addWidget(sha);
    cot->addLayout(vanTay);

    auto* hanhDong = new QVBoxLayout;
    hanhDong->setSpacing(10);
    auto* hangNut = new HangNutXuong;
    nutXuat_ = nutThuong(QStringLiteral("Xuất hồ sơ bằng chứng"));
    nutXuat_->setObjectName(QStringLiteral("nutXuat"));
    nutXuat_->setFont(phongChu(13, QFont::DemiBold));
    toMauNoiBat(nutXuat_);
    // Connected with the button as context, so the connection ends when the pane is deleted.
    connect(&GiaoDien::ban(), &GiaoDien::daDoiNen, nutXuat_, [n = nutXuat_.data()] { toMauNoiBat(n); });
    auto* nutKiem = nutThuong(QStringLiteral("Kiểm tra nguyên vẹn"));
    nutMoVideo_ = nutThuong(QStringLiteral("Mở video"));
    auto* nutThuMuc = nutThuong(QStringLiteral("Mở thư mục"));
    // No button here is pressed by Return, so Return is left to the screen's search shortcut.
    for (QPushButton* n :
         {static_cast<QPushButton*>(nutXuat_), nutKiem, static_cast<QPushButton*>(nutMoVideo_), nutThuMuc})
        n->setAutoDefault(false);
    // Open video is disabled when no file is found; the folder button stays enabled and falls back
    // to the recorded path.
    nutMoVideo_->setEnabled(coFile());
    connect(nutXuat_, &QPushButton::clicked, this, [this] { xuatHoSo(); });
    connect(nutKiem, &QPushButton::clicked, this, [this] { kiemTraNguyenVen(); });
    connect(nutMoVideo_, &QPushButton::clicked, this, [this] { moVideo(); });
    connect(nutThuMuc, &QPushButton::clicked, this, [this] { moThuMuc(); });
    hangNut->them(nutXuat_);
    hangNut->them(nutKiem);
    hangNut->them(nutMoVideo_);
    hangNut->them(nutThuMuc);
    dangChay_ = new QProgressBar;
    // A range of 0 to 0 makes a busy indicator. It sits in the button row so it flows with the
    // buttons, and lamMoiKetQua shows it only during an export.
    dangChay_->setRange(0, 0);
    dangChay_->setTextVisible(false);
    dangChay_->setFixedSize(36, 10);
    hangNut->them(dangChay_);
    hanhDong->addWidget(hangNut);

    // Created empty; lamMoiKetQua fills it in and shows it.
    chuMoVideo_ = new NhanMau({}, BangMau::mauDo, phongChu(12.5));
    chuMoVideo_->setObjectName(QStringLiteral("loiMoVideo"));
    chuMoVideo_->setWordWrap(true);
    // The path is there to be copied into a player or a file manager by hand.
    chuMoVideo_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    hanhDong->addWidget(chuMoVideo_);

    chuXuat_ = new NhanMau({}, BangMau::mauXanhLa, phongChu(12.5));
    chuXuat_->setObjectName(QStringLiteral("ketQuaXuat"));
    chuXuat_->setWordWrap(true);
    chuXuat_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    hanhDong->addWidget(chuXuat_);

    // The verdict box; lamMoiKetQua tints its background with the verdict colour at 0.14.
    hopKiemTra_ = new KhungBo;
    hopKiemTra_->datBanKinh(8);
    auto* lk = new QVBoxLayout(hopKiemTra_);
    lk->setContentsMargins(10, 10, 10, 10);
    chuKiemTra_ = new NhanMau({}, BangMau::mauXanhLa, phongChu(13));
    chuKiemTra_->setObjectName(QStringLiteral("ketQuaKiemTra"));
    chuKiemTra_->setWordWrap(true);
    lk->addWidget(chuKiemTra_);
    hanhDong->addWidget(hopKiemTra_);
    cot->addLayout(hanhDong);
    cot->addStretch(1);
    return w;
}

void ManHinhTraCuu::lamMoiChiTiet() {
    // With no record chosen, the player is stopped, the old pane is taken out of the scroll area
    // and deleted later, and the hint page is shown.
    if (!dangChon_) {
        if (chiTiet_) {
            if (trinhPhat_) trinhPhat_->trinhPhat()->stop();
            cuon_->takeWidget();
            chiTiet_->deleteLater();
            chiTiet_ = nullptr;
        }
        phai_->setCurrentIndex(0);
        return;
    }
    // The old player stops now rather than when the event loop gets round to deleting it.
    if (trinhPhat_) trinhPhat_->trinhPhat()->stop();
    if (QWidget* cu = cuon_->takeWidget()) {
        cu->hide();
        cu->deleteLater();
    }
    // A new pane starts without an open error; the verdict and export message were already kept or
    // dropped by chonTheoId.
    loiMoVideo_.reset();
    chiTiet_ = taoChiTiet(*dangChon_);
    cuon_->setWidget(chiTiet_);
    // setWidget turns the fill on; the page colour underneath must show, not the palette's window colour.
    chiTiet_->setAutoFillBackground(false);
    phai_->setCurrentIndex(1);
    // The new labels are still empty, so the current outcomes are painted onto them.
    lamMoiKetQua();
}

void ManHinhTraCuu::lamMoiKetQua() {
    // With no pane built there are no labels to update. Each widget pointer is checked before use.
    if (!chiTiet_) return;
    if (nutXuat_) nutXuat_->setEnabled(!dangXuat_);
    if (dangChay_) dangChay_->setVisible(dangXuat_);
    if (chuMoVideo_) {
        chuMoVideo_->setVisible(loiMoVideo_.has_value());
        chuMoVideo_->setText(loiMoVideo_.value_or(QString()));
    }
    if (chuXuat_) {
        // The export message is shown only under the record it was made for, even after another
        // record was chosen and then chosen again.
        const bool cuaDongNay = ketQuaXuat_ && dangChon_ && dangChon_->id == idKetQuaXuat_;
        chuXuat_->setVisible(cuaDongNay);
        if (cuaDongNay) {
            chuXuat_->setText(*ketQuaXuat_);
            chuXuat_->datMau(ketQuaXuat_->startsWith(QStringLiteral("Đã xuất")) ? BangMau::mauXanhLa : BangMau::mauDo);
        }
    }
    if (hopKiemTra_ && chuKiemTra_) {
        // With no verdict the box is hidden; otherwise it takes green for an intact file and red
        // for the rest.
        hopKiemTra_->setVisible(ketQuaKiemTra_.has_value());
        if (ketQuaKiemTra_) {
            const MauDong& mau = ketQuaKiemTra_->ok ? BangMau::mauXanhLa : BangMau::mauDo;
            chuKiemTra_->setText(ketQuaKiemTra_->chu);
            chuKiemTra_->datMau(mau);
            hopKiemTra_->datNen(mau, 0.14);
        }
    }
}
