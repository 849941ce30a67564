#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// One day file opened for appending, as the log writes it: opened (or, when it does not exist
// yet, created) for each write and closed again, so that other programs can read and move it
// between writes. Bytes go to the file as they are: no text-mode line ending is added.
// Failures throw EInOutError with the system's error classified. The file closes on every path
// out of its owner's scope.
class TDayFile {
public:
    explicit TDayFile(const std::string& name);
    ~TDayFile();
    TDayFile(const TDayFile&) = delete;
    TDayFile& operator=(const TDayFile&) = delete;

    // Appends all of data; returns how much was written before a failure, and its system error
    // (0 when all of it was written).
    std::size_t Append(std::string_view data, int& error);
    // Cuts the file back to size bytes: a partly written line is not kept. Failure is ignored:
    // the write's own error is what the user sees.
    void Truncate(std::int64_t size);
    // The file's size, or -1 when it cannot be told.
    std::int64_t Size() const;
    // Closes the file; throws when the system reports that the close failed.
    void Close();

private:
    std::string FName;
    std::intptr_t FHandle;
};
