#pragma once

#include <string>
#include <vector>

#include "upgrade/UpdateFileInfo.h"

struct cJSON;

/// Brings files under the home directory up to date from the network: for every listed file whose local
/// copy is missing or has another MD5, downloads it, checks the digest and only then puts it in place.
///
/// Runs on the calling thread and blocks it until every entry is done. The local copy keeps its old
/// content until a verified download replaces it whole, also when the process dies meanwhile.
class UpgradeFile {
public:
    UpgradeFile();
    ~UpgradeFile();
    UpgradeFile(const UpgradeFile&) = delete;
    UpgradeFile& operator=(const UpgradeFile&) = delete;

    /// False for a null text, a text that isn't JSON, or one without a "jsonfile" array.
    bool ParserAndUpgradeFile(const char* document);
    /// The document's entries, in order, each marked valid or not; nothing is read or fetched. False as
    /// for `ParserAndUpgradeFile`, with `records` empty.
    static bool ParseDocument(const char* document, std::vector<UpdateFileInfo>& records);
    /// Loads the document from `path` and runs it.
    bool Test(const std::string& path);
    const std::vector<UpdateFileInfo>& Records() const { return m_records; }

private:
    static bool PaserFileInfo(const cJSON* entry, UpdateFileInfo& record);
    bool CheckNeedUpdate(const UpdateFileInfo& record);
    bool RemoteUpgradeFile(const UpdateFileInfo& record);

    std::vector<UpdateFileInfo> m_records;
};

/// The MD5 of the file's bytes as 32 lower-case hexadecimal digits; false when it can't be read.
bool MD5OfFile(const std::string& path, std::string& digest);
