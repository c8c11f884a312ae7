#include "upgrade/VeltoUpgrade.h"

#include <cjson/cJSON.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "base/FileUtils.h"
#include "base/JsonGetters.h"
#include "base/Log.h"
#include "base/Paths.h"
#include "base/PosixHandles.h"
#include "downloader/RemoteFile.h"
#include "downloader/RemoteFileManager.h"

VELTO_LOG_MODULE("upgradefile");

namespace {

constexpr int kAttempts = 6;
constexpr size_t kDigestBlock = 16384;
constexpr uint32_t kRingSize = 0x20000;
// Pieces of a fixed size: a buffer of the size that the server declares would let it choose how much memory
// the set takes.
constexpr uint32_t kReadSize = 0x20000;
// The longest wait for a response head: a server that never answers must not hold the caller for ever.
constexpr int kOpenTimeoutMs = 60000;

struct DigestFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

// The rename must reach the disk too, or a power cut could bring back the old name.
void SyncDirectory(const std::string& path) {
    UniqueFd dir(open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Get() >= 0) {
        fsync(dir.Get());
    }
}

constexpr char kDraftInfix[] = ".upgrade-";
// Reads the whole body into `fd`; false unless the stream ended as it should.
bool Download(RemoteFile& remote, int fd) {
    std::vector<char> buffer(kReadSize + 4);
    CancelCallback never;
    int64_t total = 0;
    for (;;) {
        const uint32_t n = remote.Read(buffer.data(), kReadSize, never, 0, 0);
        if (n == 0) {
            break;
        }
        if (!WriteAll(fd, std::string_view(buffer.data(), n))) {
            VLOG_ERR("Write failed: %s\n", strerror(errno));
            return false;
        }
        total += n;
    }
    // The reader takes a body that stops short of what its head promised for a failure, never for the end;
    // the head's lengths are those of an encoding, not of the decoded bytes counted here.
    if (!remote.IsEndOfStream()) {
        VLOG_ERR("Download ended early: %lld bytes\n", static_cast<long long>(total));
        return false;
    }
    return true;
}

}  // namespace

UpgradeFile::UpgradeFile() {
    VLOG_DBG("UpgradeFile\n");
}

UpgradeFile::~UpgradeFile() {
    VLOG_DBG("~UpgradeFile\n");
}

bool MD5OfFile(const std::string& path, std::string& digest) {
    digest.clear();
    UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0) {
        return false;
    }
    std::unique_ptr<EVP_MD_CTX, DigestFree> context(EVP_MD_CTX_new());
    if (!context || EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) != 1) {
        return false;
    }
    std::vector<char> block(kDigestBlock);
    for (;;) {
        const ssize_t n = read(fd.Get(), block.data(), block.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return false;
        }
        if (n == 0) {
            break;
        }
        EVP_DigestUpdate(context.get(), block.data(), static_cast<size_t>(n));
    }
    unsigned char sum[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(context.get(), sum, &length);
    static constexpr char kHex[] = "0123456789abcdef";
    for (unsigned int i = 0; i < length; ++i) {
        digest += kHex[sum[i] >> 4];
        digest += kHex[sum[i] & 0xF];
    }
    return true;
}

bool UpgradeFile::ParseDocument(const char* document, std::vector<UpdateFileInfo>& records) {
    records.clear();
    if (document == nullptr) {
        return false;
    }
    CJsonPtr json(cJSON_Parse(document));
    if (!json) {
        VLOG_ERR("Invalid update document\n");
        return false;
    }
    const cJSON* files = cJSON_GetObjectItem(json.get(), "jsonfile");
    if (files == nullptr || !cJSON_IsArray(files)) {
        VLOG_OUT("No UpgradeInfo or Invalid UpgradeInfo : %s\n", "jsonfile");
        return false;
    }
    const int count = cJSON_GetArraySize(files);
    if (count == 0) {
        VLOG_OUT("Did not find any UpgradeInfo settings\n");
        return true;
    }
    VLOG_OUT("Found %d upgrade settings\n", count);
    records.assign(static_cast<size_t>(count), UpdateFileInfo());
    int i = 0;
    for (const cJSON* entry = files->child; entry != nullptr && i < count; entry = entry->next, ++i) {
        if (!PaserFileInfo(entry, records[static_cast<size_t>(i)])) {
            VLOG_OUT("upgrade info is invalid!!\n");
        }
    }
    return true;
}

bool UpgradeFile::ParserAndUpgradeFile(const char* document) {
    VLOG_DBG("Response:%s\n", document ? document : "(null)");
    if (!ParseDocument(document, m_records)) {
        return false;
    }
    for (UpdateFileInfo& record : m_records) {
        if (!record.valid) {
            continue;
        }
        for (const std::string& draft : RemoveDrafts(HomeFilePath(record.fileName), kDraftInfix)) {
            VLOG_OUT("Removed an unfinished download: %s\n", draft.c_str());
        }
        if (!CheckNeedUpdate(record)) {
            continue;
        }
        record.needUpdate = true;
        for (int attempt = 0; attempt < kAttempts && !RemoteUpgradeFile(record); ++attempt) {
        }
        VLOG_DBG("SyncFileToSystem\n");
    }
    return true;
}

bool UpgradeFile::PaserFileInfo(const cJSON* entry, UpdateFileInfo& record) {
    VLOG_DBG("PaserFileInfo\n");
    if (!JsonGetString(entry, "filename", record.fileName, "none", false) ||
        !JsonGetString(entry, "MD5", record.md5, "none", false) ||
        !JsonGetString(entry, "url", record.url, "none", false)) {
        return false;
    }
    // The name comes from the network: it must not lead out of the home directory.
    if (!IsContainedName(record.fileName)) {
        VLOG_ERR("File name outside the home directory: %s\n", record.fileName.c_str());
        return false;
    }
    VLOG_DBG("UpdateFileInfo[%p]:\n", static_cast<void*>(&record));
    VLOG_DBG("NeedUpdate[%d]\n", record.needUpdate ? 1 : 0);
    VLOG_DBG("Version[%d]\n", record.version);
    VLOG_DBG("FileName[%s]\n", record.fileName.c_str());
    VLOG_DBG("MD5Sum[%s]\n", record.md5.c_str());
    VLOG_DBG("DownLoadUrl[%s]\n", record.url.c_str());
    record.valid = true;
    return true;
}

bool UpgradeFile::CheckNeedUpdate(const UpdateFileInfo& record) {
    VLOG_DBG("CheckNeedUpdate\n");
    std::string digest;
    return !MD5OfFile(HomeFilePath(record.fileName), digest) || digest != record.md5;
}

bool UpgradeFile::RemoteUpgradeFile(const UpdateFileInfo& record) {
    VLOG_DBG("RemoteUpgradeFile\n");
    const std::string path = HomeFilePath(record.fileName);
    VLOG_OUT("BackupFilePath is %s \n", path.c_str());
    RemoteFileManager manager;
    RemoteFile remote(record.url, kRingSize);
    CancelCallback never;
    if (!remote.Open(never, 0, kOpenTimeoutMs)) {
        VLOG_OUT("Open File[%s] failed\n", record.url.c_str());
        return false;
    }
    VLOG_OUT("Open File[%s] OK, seekable(%d), httpcode(%d)\n", record.url.c_str(),
             remote.IsSeekable() ? 1 : 0, remote.GetHttpCode());
    std::string temp = path + kDraftInfix + std::string(kDraftSuffixLength, 'X');
    UniqueFd fd(mkostemp(temp.data(), O_CLOEXEC));
    if (fd.Get() < 0) {
        VLOG_ERR("Cannot create %s: %s\n", temp.c_str(), strerror(errno));
        return false;
    }
    VLOG_OUT("readsize is %d\n", static_cast<int>(kReadSize));
    const bool downloaded = Download(remote, fd.Get());
    remote.Close();
    // On the disk before it takes the old file's place.
    const bool stored = downloaded && fsync(fd.Get()) == 0 && fd.Reset();
    std::string digest;
    if (!stored || !MD5OfFile(temp, digest) || digest != record.md5) {
        VLOG_ERR("Download of %s not installed, MD5[%s]\n", record.url.c_str(), digest.c_str());
        unlink(temp.c_str());
        return false;
    }
    if (rename(temp.c_str(), path.c_str()) != 0) {
        VLOG_ERR("Cannot replace %s: %s\n", path.c_str(), strerror(errno));
        unlink(temp.c_str());
        return false;
    }
    SyncDirectory(path);
    sync();
    VLOG_OUT("update %s OK!!!! \n", path.c_str());
    return true;
}

bool UpgradeFile::Test(const std::string& path) {
    if (path.empty()) {
        VLOG_OUT("Empty app settings file path\n");
        return false;
    }
    VLOG_OUT("Loading app settings file:%s\n", path.c_str());
    std::string document;
    if (!ReadFileAsString(path, document)) {
        VLOG_ERR("Fail to open app settings file:%s\n", path.c_str());
        return false;
    }
    if (document.empty()) {
        VLOG_WRN("Invalid app settings file:%s\n", path.c_str());
        return false;
    }
    return ParserAndUpgradeFile(document.c_str());
}
