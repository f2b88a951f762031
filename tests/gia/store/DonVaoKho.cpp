#include "gia/store/DonVaoKho.h"

#include <chrono>
#include <limits>

#include "store/KhoDuLieu.h"
#include "store/LoDon.h"
#include "store/LoiTep.h"

void donVaoKho(KhoDuLieu& kho, const QList<DonHang>& cacDon) {
    if (const auto loi = kho.moKho()) throw LoiTep(*loi);
    LoDon lo = kho.ghiDonDaDoi(kho.chupDon(), cacDon);
    // In one go: a test has no desk to keep answering meanwhile.
    while (!kho.chiMucLo(lo, std::chrono::hours(1), std::numeric_limits<qsizetype>::max())) {
    }
}

void donVaoKho(KhoDuLieu& kho, const DonHang& don) {
    donVaoKho(kho, QList<DonHang>{don});
}

BangManh<QString> chiMucMa(const KhoDuLieu& kho) {
    return kho.chupDon().ma;
}
