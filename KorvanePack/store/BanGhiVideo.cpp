/*
 * Converts a video record to and from its one-line JSON form and copies an order's fields into it.
 * thanhJson always writes the text and number fields and writes optional fields only when they
 * hold a value. tuJson reads the fields back, and a missing number becomes 0. docDong gives
 * nothing when the line does not parse to an object.
 */
#include "store/BanGhiVideo.h"

#include <QUuid>
#include <chrono>

#include "store/DocJson.h"
#include "store/DonHang.h"
#include "store/DongHo.h"

nlohmann::ordered_json BanGhiVideo::thanhJson() const {
    // ordered_json keeps keys in insertion order, so the fields in the stored line follow the
    // order of the statements below.
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["id"] = DocJson::utf8(id);
    DocJson::datTuyChon(j, "kind", kind);
    j["code"] = DocJson::utf8(code);
    DocJson::datTuyChon(j, "orderId", orderId);
    DocJson::datTuyChon(j, "orderNumber", orderNumber);
    DocJson::datTuyChon(j, "trackingNumber", trackingNumber);
    DocJson::datTuyChon(j, "customerName", customerName);
    DocJson::datTuyChon(j, "customerPhone", customerPhone);
    // An empty list that is present is still written as [], which keeps it distinct from a record
    // with no serials at all.
    if (serials) {
        auto ds = nlohmann::ordered_json::array();
        for (const QString& s : *serials) ds.push_back(DocJson::utf8(s));
        j["serials"] = std::move(ds);
    }
    j["filePath"] = DocJson::utf8(filePath);
    j["fileName"] = DocJson::utf8(fileName);
    j["bytes"] = bytes;
    j["sha256"] = DocJson::utf8(sha256);
    j["startedAt"] = DocJson::utf8(startedAt);
    j["endedAt"] = DocJson::utf8(endedAt);
    j["durationSec"] = durationSec;
    DocJson::datTuyChon(j, "resolution", resolution);
    DocJson::datTuyChon(j, "cameraLabel", cameraLabel);
    DocJson::datTuyChon(j, "shopName", shopName);
    // These flags are written only when set, so an explicit false survives a round trip instead of
    // turning into an absent flag; daXoa and giuMai treat absent as false anyway.
    if (keepForever) j["keepForever"] = *keepForever;
    if (deleted) j["deleted"] = *deleted;
    if (invalid) j["invalid"] = *invalid;
    // The declaration is nested as its own object, produced by KhaiBaoHoan::thanhJson and read
    // back by KhaiBaoHoan::tuJson below.
    if (returnInfo) j["returnInfo"] = returnInfo->thanhJson();
    DocJson::datTuyChon(j, "foundAt", foundAt);
    DocJson::datTuyChon(j, "foundFrom", foundFrom);
    return j;
}

QByteArray BanGhiVideo::thanhDong() const {
    return QByteArray::fromStdString(thanhJson().dump());
}

BanGhiVideo BanGhiVideo::tuJson(const simdjson::dom::object& o) {
    BanGhiVideo v;
    v.id = DocJson::chu(o, "id");
    v.kind = DocJson::chuTuyChon(o, "kind");
    v.code = DocJson::chu(o, "code");
    v.orderId = DocJson::chuTuyChon(o, "orderId");
    v.orderNumber = DocJson::chuTuyChon(o, "orderNumber");
    v.trackingNumber = DocJson::chuTuyChon(o, "trackingNumber");
    v.customerName = DocJson::chuTuyChon(o, "customerName");
    v.customerPhone = DocJson::chuTuyChon(o, "customerPhone");
    v.serials = DocJson::dsChu(o, "serials");
    v.filePath = DocJson::chu(o, "filePath");
    v.fileName = DocJson::chu(o, "fileName");
    // When soNguyen gives nothing, bytes and durationSec fall back to 0, matching their defaults
    // in the struct.
    v.bytes = DocJson::soNguyen(o, "bytes").value_or(0);
    v.sha256 = DocJson::chu(o, "sha256");
    v.startedAt = DocJson::chu(o, "startedAt");
    v.endedAt = DocJson::chu(o, "endedAt");
    v.durationSec = DocJson::soNguyen(o, "durationSec").value_or(0);
    v.resolution = DocJson::chuTuyChon(o, "resolution");
    v.cameraLabel = DocJson::chuTuyChon(o, "cameraLabel");
    v.shopName = DocJson::chuTuyChon(o, "shopName");
    v.keepForever = DocJson::dungSai(o, "keepForever");
    v.deleted = DocJson::dungSai(o, "deleted");
    v.invalid = DocJson::dungSai(o, "invalid");
    // returnInfo is parsed only when DocJson::doiTuong yields an object for that key; otherwise it
    // stays absent.
    if (auto r = DocJson::doiTuong(o, "returnInfo")) v.returnInfo = KhaiBaoHoan::tuJson(*r);
    v.foundAt = DocJson::chuTuyChon(o, "foundAt");
    v.foundFrom = DocJson::chuTuyChon(o, "foundFrom");
    return v;
}

std::optional<BanGhiVideo> BanGhiVideo::docDong(std::string_view dong) {
    const auto o = DocJson::docDoiTuong(dong);
    if (!o) return std::nullopt;
    return tuJson(*o);
}

QString BanGhiVideo::taoId(const DongHo& dongHo) {
    using namespace std::chrono;
    // For example, a clock reading 5000 ms gives "r_5000_" followed by the first six characters of
    // a new UUID in upper case, such as "r_5000_3F9A0C".
    return QStringLiteral("r_%1_%2")
        .arg(duration_cast<milliseconds>(dongHo.gioThuc().time_since_epoch()).count())
        .arg(QUuid::createUuid().toString(QUuid::WithoutBraces).left(6).toUpper());
}

// Each field is assigned outright, absent values included, so linking a different order replaces
// every order field left by an earlier one. The tracking number is the one maVanDonDau picks.
void BanGhiVideo::ganDon(const DonHang& don) {
    orderId = don.id;
    orderNumber = don.orderNumber;
    trackingNumber = don.maVanDonDau();
    customerName = don.customerName;
    customerPhone = don.customerPhone;
}
