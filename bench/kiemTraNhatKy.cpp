// The journal's check over a journal of 100,000 lines. Target: under 1 s. The journal is built here with the
// store's own serialisation (writing it through NhatKy::ghi would spend minutes in fsync), and the
// reference beside it is reading the same file's bytes.
#include <openssl/sha.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "store/DongNhatKy.h"
#include "store/KhoDuLieu.h"
#include "store/TepDongJson.h"
#include "store/TienIch.h"

namespace {

// Returns the seconds elapsed since t0 on the steady clock, as a fraction.
double giay(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// SHA-256 of the bytes, as text through chuoiHex; each line's hash becomes the next line's "prev".
std::string bam(const std::string& s) {
    unsigned char md[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(s.data()), s.size(), md);
    return chuoiHex(QByteArrayView(reinterpret_cast<const char*>(md), SHA256_DIGEST_LENGTH)).toStdString();
}

}  // namespace

int main() {
    QTemporaryDir tam;
    KhoDuLieu kho(tam.path());
    QDir().mkpath(tam.filePath(QStringLiteral("data")));
    constexpr int soDong = 100'000;
    // truoc starts at "GENESIS" and then carries each line's hash into the next line's "prev"
    // field, chaining all 100,000 lines in order.
    std::string noiDung, truoc = "GENESIS";
    for (int i = 0; i < soDong; ++i) {
        nlohmann::json j = {{"ts", "2026-12-10T09:00:00Z"},
                            {"event", "rec_finish"},
                            {"detail",
                             {{"code", "GHN" + std::to_string(100'000'000 + i) + "VN"},
                              {"sha256", std::string(64, 'a')},
                              {"bytes", std::to_string(48'000'000 + i)},
                              {"kind", "pack"},
                              {"file", "/home/kho/videos/2026/12/10/GHN" + std::to_string(i) + ".mp4"}}},
                            {"prev", truoc}};
        // The hash covers the serialised line before its "hash" field exists; the field is then
        // added and the line serialised again for the file.
        truoc = bam(DongNhatKy::tuanTuHoa(j.dump()));
        j["hash"] = truoc;
        noiDung += DongNhatKy::tuanTuHoa(j.dump());
        noiDung += '\n';
    }
    // The whole journal goes to disk in one write rather than 100,000 separate ones.
    TepDongJson::ghiNguyenTu(kho.nhatKy().duongDan(), QByteArrayView(noiDung.data(), qsizetype(noiDung.size())));

    auto t0 = std::chrono::steady_clock::now();
    // A failed read counts as 0 bytes instead of stopping the bench.
    const qsizetype doc = TepDongJson::docToanBo(kho.nhatKy().duongDan()).value_or(QByteArray()).size();
    const double chiDoc = giay(t0);
    // totNhat starts far above any real time, so the first run always replaces it; the best of
    // three runs is kept.
    double totNhat = 1e9;
    NhatKy::KetQuaKiemTra kq;
    for (int lan = 0; lan < 3; ++lan) {
        t0 = std::chrono::steady_clock::now();
        // kq keeps only the last run's result for the printed verdict and line count.
        kq = kho.nhatKy().kiemTra();
        totNhat = std::min(totNhat, giay(t0));
    }
    std::printf("journal: %d lines, %.1f MB\n", soDong, noiDung.size() / 1e6);
    std::printf("reference, reading the bytes only: %6.3f s (%lld bytes)\n", chiDoc, static_cast<long long>(doc));
    std::printf("NhatKy::kiemTra, best of 3:        %6.3f s (ok %s, %lld lines; target < 1 s)\n", totNhat,
                kq.ok ? "true" : "false", static_cast<long long>(kq.soDong));
    return 0;
}
