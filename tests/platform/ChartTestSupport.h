#pragma once
// What the chart-file and chart-picture tests share: a chart on a form and
// a temporary folder for the files they write.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <fstream>
#include <sstream>
#include <string>

#include "vcl/Chart.h"
#include "vcl/Forms.h"

inline std::string ReadAll(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct ChartOnForm : ::testing::Test {
    QTemporaryDir dir;
    TForm form{nullptr};
    TChart* chart = nullptr;

    std::string Path(const char* name) const { return QDir(dir.path()).filePath(name).toStdString(); }

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        chart = new TChart(&form);
        chart->SetParent(&form);
    }
};
