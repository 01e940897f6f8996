/*
 * Translates the U3 device API into the TUSBDevice interface. SetConnected(true) runs the three
 * queries, which read records by byte offset into cached fields that the getters return without
 * asking the device again. The cookie methods, the login and GetPrivateAreaInfo call the device
 * each time. Eject differs from the rest in handing its result code back instead of passing it to
 * CheckDapiResult.
 */
#include "app/device/u3_device.h"

#include <QByteArray>
#include <QIODevice>
#include <vector>

#include "app/device/usb_errors.h"
#include "platform/u3/dapi_records.h"

namespace {

constexpr std::uint32_t kCapabilityCount = 6;

// The callers pass the start of the following field as end, which bounds the text to its own
// field.
QString FromField(const unsigned char* record, unsigned offset, unsigned end) {
  const std::u16string text = U3::GetWideString(record, offset, end);
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// The pointer borrows the string's own null-ended buffer, so it holds only while that string lives
// unchanged; here it is used within a single API call.
const char16_t* Wide(const QString& text) { return reinterpret_cast<const char16_t*>(text.utf16()); }

}  // namespace

TU3Device::TU3Device(U3::DEVICE_HANDLE handle) : handle_(handle) {}

// The flag is set before the queries, so it stays true when one of them throws. Disconnecting
// leaves the cached values alone, which lets IsDeviceOfRun still compare the serial number of a
// device that has gone.
void TU3Device::SetConnected(bool connected) {
  connected_ = connected;
  if (connected) {
    QueryDeviceInformation();
    QueryCapabilities();
    QueryDomains();
  }
}

quint64 TU3Device::GetPrivateAreaInfo() {
  unsigned char info[U3::kPrivateAreaInfoSize] = {};
  // The name comes from QueryDomains, which has to have run before.
  CheckDapiResult(dapiGetPrivateAreaInfo(handle_, Wide(privateDomain_.Name), info));
  return U3::GetU64(info, U3::kPrivateAreaInfoValue);
}

void TU3Device::QueryDeviceInformation() {
  unsigned char record[U3::kDeviceInfoSize] = {};
  CheckDapiResult(dapiQueryDeviceInformation(handle_, record));
  serialNumber_ = FromField(record, U3::kDeviceInfoSerial, U3::kDeviceInfoString2);
  infoString1_ = FromField(record, U3::kDeviceInfoString2, U3::kDeviceInfoString3);
  infoString2_ = FromField(record, U3::kDeviceInfoString3, U3::kDeviceInfoString4);
  infoString3_ = FromField(record, U3::kDeviceInfoString4, U3::kDeviceInfoValue);
  infoValue_ = U3::GetU64(record, U3::kDeviceInfoValue);
}

void TU3Device::QueryCapabilities() {
  capabilities_ = 0;
  for (std::uint32_t number = 0; number < kCapabilityCount; ++number) {
    const U3::HRESULT result = dapiQueryDeviceCapability(handle_, number);
    CheckDapiResult(result);
    // Each number owns one bit: S_OK for number 3 adds 1 << 3 = 8. A result that passes the check
    // without being S_OK leaves its bit clear.
    if (result == U3::S_OK) capabilities_ |= static_cast<TUSBCapabilities>(1u << number);
  }
}

void TU3Device::QueryDomains() {
  std::uint16_t count = 0;
  // The first call passes no array and only learns the count; the second fills the records.
  CheckDapiResult(dapiQueryDomainInformation(handle_, nullptr, &count));
  if (count == 0) return;
  std::vector<unsigned char> records(std::size_t{count} * U3::kDomainInfoSize);
  CheckDapiResult(dapiQueryDomainInformation(handle_, records.data(), &count));
  // The API may answer fewer records than announced; never read past what the array holds.
  const std::size_t filled = std::min<std::size_t>(count, records.size() / U3::kDomainInfoSize);
  for (std::size_t i = 0; i < filled; ++i) {
    const unsigned char* record = records.data() + i * U3::kDomainInfoSize;
    const QString name = FromField(record, U3::kDomainInfoName, U3::kDomainInfoSizeField);
    const quint64 size = U3::GetU64(record, U3::kDomainInfoSizeField);
    const std::uint32_t flags = U3::GetU32(record, U3::kDomainInfoFlags);
    const bool unavailable = flags & U3::kDomainFlagUnavailable;
    // The tests don't exclude one another: a record with several flags fills several fields, and
    // of two records with the same flag the later one stays.
    if (flags & U3::kDomainFlagLaunchpad) domainFlag100_ = {name, size, 1, quint8(!unavailable)};
    if (flags & U3::kDomainFlagData) domainFlag200_ = {name, size, quint8(flags & 1), quint8(!unavailable)};
    if (flags & U3::kDomainFlagPrivate) {
      privateDomain_ = {name, size, quint8(flags & 1), 0};
      // For the private domain the record's flag is not enough: Available is set from the state in
      // its area info. Name and size are stored before that call and so survive its failure.
      if (!unavailable) {
        unsigned char info[U3::kPrivateAreaInfoSize] = {};
        CheckDapiResult(dapiGetPrivateAreaInfo(handle_, Wide(name), info));
        privateDomain_.Available = (U3::GetU32(info, U3::kPrivateAreaInfoState) & U3::kPrivateAreaAvailable) ? 1 : 0;
      }
    }
  }
}

U3::HRESULT TU3Device::Eject() { return dapiEjectDevice(handle_); }

QString TU3Device::ReadTextCookie(const QString& key1, const QString& key2) {
  std::uint32_t length = 0;
  try {
    CheckDapiResult(dapiReadTextCookie(handle_, Wide(key1), Wide(key2), nullptr, &length));
  } catch (const EBufferErr&) {
    // asking for the length with no buffer answers "too small"
  }
  std::vector<char16_t> buffer(length + 1u, u'\0');  // one more, so the text always ends
  // The length passed in leaves out the extra element, so the API can't overwrite the closing null
  // at which fromUtf16 stops.
  CheckDapiResult(dapiReadTextCookie(handle_, Wide(key1), Wide(key2), buffer.data(), &length));
  return QString::fromUtf16(buffer.data());
}

void TU3Device::WriteTextCookie(const QString& key1, const QString& key2, const QString& text) {
  CheckDapiResult(dapiWriteTextCookie(handle_, Wide(key1), Wide(key2), Wide(text)));
}

void TU3Device::ReadBinaryCookie(const QString& key1, const QString& key2, QIODevice* stream) {
  std::uint32_t length = 0;
  try {
    CheckDapiResult(dapiReadBinaryCookie(handle_, Wide(key1), Wide(key2), nullptr, &length));
  } catch (const EBufferErr&) {
    // asking for the length with no buffer answers "too small"
  }
  // At least one byte, because an empty vector may give a null pointer, and a null buffer would
  // ask for the length again.
  std::vector<unsigned char> buffer(std::max<std::uint32_t>(length, 1), 0);
  std::uint32_t capacity = length;
  CheckDapiResult(dapiReadBinaryCookie(handle_, Wide(key1), Wide(key2), buffer.data(), &capacity));
  // Writes no more than both calls agree on: with 10 bytes announced and 6 delivered, 6 are
  // written. Without a stream the cookie is read and dropped.
  if (stream) stream->write(reinterpret_cast<const char*>(buffer.data()), std::min(capacity, length));
}

void TU3Device::WriteBinaryCookie(const QString& key1, const QString& key2, QIODevice* stream) {
  if (!stream) return;
  // The whole stream is stored, wherever its position was.
  stream->seek(0);
  const QByteArray bytes = stream->readAll();
  CheckDapiResult(dapiWriteBinaryCookie(handle_, Wide(key1), Wide(key2),
                                        reinterpret_cast<const unsigned char*>(bytes.constData()),
                                        static_cast<std::uint32_t>(bytes.size())));
}

void TU3Device::DeleteCookie(const QString& key1, const QString& key2) {
  CheckDapiResult(dapiDeleteCookie(handle_, Wide(key1), Wide(key2)));
}

void TU3Device::LoginPrivateArea(const QString& password) {
  // An empty name means that QueryDomains has found no private domain, so there is nothing to log
  // in to.
  if (privateDomain_.Name.isEmpty()) throw EPrivateErr();
  CheckDapiResult(dapiLoginPrivateArea(handle_, Wide(privateDomain_.Name), Wide(password), 0));
}
