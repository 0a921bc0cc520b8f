#pragma once

// What the page tests share: the application under the offscreen platform,
// a current folder of their own holding sample aircraft, and a Navigator
// whose beep and message box are counted and captured instead.

#include "controls.h"
#include "navigator.h"
#include "sample_aircraft.h"
#include "test_files.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace guitest {

using testfiles::Bytes;

// The body of a page test program's main.
inline int runTests(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vantorel4"));
    registerFontSubstitutes();
    return RUN_ALL_TESTS();
}

// A new folder, the current one for as long as this lives.
class CurrentFolder {
public:
    CurrentFolder()
        : previous_(QDir::currentPath())
    {
        if (!dir_.isValid() || !QDir::setCurrent(dir_.path()))
            throw std::runtime_error("cannot make a temporary current folder");
    }
    ~CurrentFolder() { QDir::setCurrent(previous_); }
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

    QString path(const QString& name) const { return dir_.filePath(name); }
    void writeBytes(const QString& name, const Bytes& bytes) const
    {
        samples::writeAircraft(path(name).toStdString(), bytes);
    }
    // Builds the aircraft, writes it and returns its bytes.
    Bytes write(const QString& name, const samples::SamplePlan& plan) const
    {
        Bytes bytes = samples::buildAircraft(plan);
        writeBytes(name, bytes);
        return bytes;
    }
    Bytes read(const QString& name) const { return samples::readWholeFile(path(name).toStdString()); }

private:
    QTemporaryDir dir_;
    QString previous_;
};

using testfiles::put;
using testfiles::sameBytes;

struct Message {
    QPointer<QWidget> page;
    QString text;
};

class GuiTest : public testing::Test {
protected:
    GuiTest()
        : realBeep(navigator.beep)
        , realShowMessage(navigator.showMessage)
    {
        navigator.beep = [this] { ++beeps; };
        navigator.showMessage = [this](QWidget* page, const QString& text) { messages.push_back({page, text}); };
    }

    // The named control of an open page; throws, failing the test, if there is none.
    template <typename T = QWidget> T* find(PageId id, const char* name) const
    {
        QWidget* page = navigator.page(id);
        T* w = page ? control<T>(page, name) : nullptr;
        if (!w)
            throw std::runtime_error(std::string("no control ") + name + " on that page");
        return w;
    }

    CurrentFolder folder; // before the navigator: its pages list this folder
    Navigator navigator;
    int beeps = 0;
    std::vector<Message> messages;
    const std::function<void()> realBeep;
    const std::function<void(QWidget*, const QString&)> realShowMessage;
};

} // namespace guitest
