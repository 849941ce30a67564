#pragma once

#include "TTestSupport.h"
#include "ULog.h"

#include <gtest/gtest.h>

// A log writing into a fresh directory at 09:05 on 15 June 2024, with a recording pane.
class LogTest : public ::testing::Test {
protected:
    TTempDir Dir;
    TTestTime Time;
    TLog Log{Dir.Prefix() + "quelt", Time};
    TRecordingPane Pane;

    std::filesystem::path DayFile() const { return Dir.Path() / "quelt240615.log"; }

    static std::string FileLines(const std::vector<std::string>& lines) {
        std::string out;
        for (const auto& l : lines)
            out += "09:05 " + l + "\r\n";
        return out;
    }
};
