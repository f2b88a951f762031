#pragma once

// What a store put on disk, read back straight from its files rather than through its memory, so a test
// sees what a restart would load.
#include <QDateTime>
#include <QDirIterator>
#include <QFile>
#include <QStringList>
#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "store/BanGhiVideo.h"
#include "store/DongHo.h"
#include "store/KhoDuLieu.h"

namespace kho_tren_dia {

// The local month ("yyyy-MM") on the clock, the month of the files the store appends to now.
inline QString thangNay(const DongHo& dongHo) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(dongHo.gioThuc().time_since_epoch());
    return QDateTime::fromMSecsSinceEpoch(ms.count()).toLocalTime().toString(QStringLiteral("yyyy-MM"));
}

// The month files the next line of each kind lands in, by the data folder's layout.
inline QString tepDonThangNay(const KhoDuLieu& kho, const DongHo& dongHo) {
    return kho.thuMucDon() + QStringLiteral("/orders-") + thangNay(dongHo) + QStringLiteral(".jsonl");
}
inline QString tepBanGhiThangNay(const KhoDuLieu& kho, const DongHo& dongHo) {
    return kho.thuMucBanGhiVideo() + QStringLiteral("/recordings-") + thangNay(dongHo) + QStringLiteral(".jsonl");
}

// Every recording line of every month file, oldest month first.
inline std::vector<BanGhiVideo> banGhi(const KhoDuLieu& kho) {
    kho.nhatKy().choGhiXong();  // the writer appends the records
    std::vector<BanGhiVideo> ds;
    QDirIterator it(kho.thuMucBanGhiVideo(), {QStringLiteral("*.jsonl")});
    QStringList tep;
    while (it.hasNext()) tep << it.next();
    tep.sort();
    for (const auto& t : tep) {
        QFile f(t);
        if (!f.open(QIODevice::ReadOnly)) continue;
        for (const auto& dong : f.readAll().split('\n'))
            if (auto bg = BanGhiVideo::docDong(std::string_view(dong.constData(), dong.size()))) ds.push_back(*bg);
    }
    return ds;
}

// The journal's lines of the events named, in the order they stand in the file.
inline std::vector<nlohmann::json> suKienTheoThuTu(const KhoDuLieu& kho, const std::vector<std::string>& ten) {
    std::vector<nlohmann::json> ds;
    kho.nhatKy().choGhiXong();
    QFile f(kho.nhatKy().duongDan());
    if (!f.open(QIODevice::ReadOnly)) return ds;
    for (const auto& dong : f.readAll().split('\n')) {
        if (dong.isEmpty()) continue;
        auto j = nlohmann::json::parse(dong.toStdString());
        if (std::find(ten.begin(), ten.end(), j["event"]) != ten.end()) ds.push_back(j);
    }
    return ds;
}

// The journal's lines of one event, in order.
inline std::vector<nlohmann::json> suKien(const KhoDuLieu& kho, const std::string& ten) {
    return suKienTheoThuTu(kho, {ten});
}

}  // namespace kho_tren_dia
