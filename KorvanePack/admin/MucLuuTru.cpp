/*
 * Draws the storage settings card: the shop name, the data folder with choose and open buttons,
 * and how many days videos are kept. Each control writes straight to CaiDat as the owner edits it.
 * CaiDat's change signals call capNhat, which pulls every value back into the controls, so changes
 * made elsewhere show here too. Until the keep-days choice is marked as made, a note and a button
 * offering the current count stay visible.
 */
#include "admin/MucLuuTru.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "admin/NhanRutGon.h"
#include "admin/PhanTuThe.h"
#include "shell/BangMau.h"
#include "core/CaiDat.h"
#include "shell/NhanMau.h"
#include "shell/PhongChu.h"

MucLuuTru::MucLuuTru(CaiDat& caiDat, ChonThuMuc chonThuMuc, MoThuMuc moThuMuc, QWidget* parent)
    : TheMuc(QStringLiteral("Lưu trữ"), parent),
      caiDat_(caiDat),
      chonThuMuc_(std::move(chonThuMuc)),
      moThuMuc_(std::move(moThuMuc)) {
    oTenShop_ = new QLineEdit(caiDat_.tenShop(), this);
    oTenShop_->setObjectName(QStringLiteral("oTenShop"));
    oTenShop_->setPlaceholderText(QStringLiteral("Tên shop in lên video"));
    cot()->addWidget(oTenShop_);
    // textEdited fires only on the owner's typing, not on setText, so capNhat's refresh never
    // writes back.
    connect(oTenShop_, &QLineEdit::textEdited, this, [this](const QString& t) { caiDat_.setTenShop(t); });

    auto* hang = new QHBoxLayout;
    chuThuMucGoc_ = new NhanRutGon(caiDat_.thuMucGoc(), BangMau::mauChuChinh, phongChu(12, QFont::Normal, true), this);
    chuThuMucGoc_->setObjectName(QStringLiteral("chuThuMucGoc"));
    auto* chon = new QPushButton(QStringLiteral("Chọn…"), this);
    chon->setObjectName(QStringLiteral("nutChonThuMucGoc"));
    auto* mo = new QPushButton(QStringLiteral("Mở"), this);
    mo->setObjectName(QStringLiteral("nutMoThuMucGoc"));
    hang->addWidget(chuThuMucGoc_, 1);
    hang->addWidget(chon);
    hang->addWidget(mo);
    cot()->addLayout(hang);
    connect(chon, &QPushButton::clicked, this, [this] { chonThuMucGoc(); });
    connect(mo, &QPushButton::clicked, this, [this] { moThuMuc_(caiDat_.thuMucGoc()); });

    oSoNgayGiu_ = new QSpinBox(this);
    oSoNgayGiu_->setObjectName(QStringLiteral("oSoNgayGiu"));
    oSoNgayGiu_->setRange(CaiDat::kSoNgayGiuToiThieu, CaiDat::kSoNgayGiuToiDa);
    oSoNgayGiu_->setSingleStep(1);
    oSoNgayGiu_->setPrefix(QStringLiteral("Giữ video "));
    oSoNgayGiu_->setSuffix(QStringLiteral(" ngày"));
    oSoNgayGiu_->setMinimumWidth(240);
    cot()->addWidget(oSoNgayGiu_, 0, Qt::AlignLeft);
    // Any change from the owner both stores the days and marks the choice as made.
    connect(oSoNgayGiu_, &QSpinBox::valueChanged, this, [this](int v) {
        caiDat_.setSoNgayGiu(v);
        caiDat_.setDaChonSoNgayGiu(true);
    });
    // Until the owner has chosen, no video is removed: this installation may have met a folder another one filled.
    chuaChon_ = ghiChu(QStringLiteral("Chưa chọn số ngày giữ, nên chưa video nào bị xoá. Đặt số ngày ở trên, hoặc "
                                      "bấm nút dưới để giữ đúng số ngày đang hiện; video cũ hơn được dọn từ lần mở "
                                      "ứng dụng sau."),
                       this);
    chuaChon_->setObjectName(QStringLiteral("chuaChonSoNgayGiu"));
    cot()->addWidget(chuaChon_);
    nutChonSoNgay_ = new QPushButton(this);
    nutChonSoNgay_->setObjectName(QStringLiteral("nutChonSoNgayGiu"));
    // Marks the count shown as chosen without changing it; capNhat then hides the note and this
    // button.
    connect(nutChonSoNgay_, &QPushButton::clicked, this, [this] { caiDat_.setDaChonSoNgayGiu(true); });
    cot()->addWidget(nutChonSoNgay_, 0, Qt::AlignLeft);
    cot()->addWidget(ghiChu(QStringLiteral("Đổi thư mục xong phải mở lại phần mềm thì app mới đọc kho mới."), this));

    connect(&caiDat_, &CaiDat::tenShopChanged, this, [this] { capNhat(); });
    connect(&caiDat_, &CaiDat::thuMucGocChanged, this, [this] { capNhat(); });
    connect(&caiDat_, &CaiDat::soNgayGiuChanged, this, [this] { capNhat(); });
    connect(&caiDat_, &CaiDat::daChonSoNgayGiuChanged, this, [this] { capNhat(); });
    capNhat();
}

void MucLuuTru::chonThuMucGoc() {
    // A cancelled choice or an empty path leaves the setting untouched and emits nothing.
    const std::optional<QString> duong = chonThuMuc_(this, caiDat_.thuMucGoc());
    if (!duong || duong->isEmpty()) return;
    caiDat_.setThuMucGoc(*duong);
    emit daChonThuMucGoc(*duong);
}

void MucLuuTru::capNhat() {
    // A focused field is not overwritten, so the owner's typing is not disturbed, and an equal
    // text is skipped so the cursor does not move.
    if (!oTenShop_->hasFocus() && oTenShop_->text() != caiDat_.tenShop()) oTenShop_->setText(caiDat_.tenShop());
    chuThuMucGoc_->datChu(caiDat_.thuMucGoc());
    // Blocking signals keeps this refresh from firing valueChanged, which would store the days and
    // mark them as chosen.
    const QSignalBlocker chan(oSoNgayGiu_);
    oSoNgayGiu_->setValue(caiDat_.soNgayGiu());
    chuaChon_->setVisible(!caiDat_.daChonSoNgayGiu());
    nutChonSoNgay_->setVisible(!caiDat_.daChonSoNgayGiu());
    // The label follows the stored count, e.g. 30 gives "Giữ video 30 ngày".
    nutChonSoNgay_->setText(QStringLiteral("Giữ video %1 ngày").arg(caiDat_.soNgayGiu()));
}
