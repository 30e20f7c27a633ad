// A program that starts a hand-over of an animated brush with the host on
// its bus the way the suite's programs do, and stops half-way: the tests kill
// it there, or it stops on the host's refusal, and look at what the host kept.
//
//   handover_peer render        the render's calls up to the red channel
//   handover_peer sequence A B  the sequence loader's calls: A as the first
//                               frame, then B, which the host cannot load
//   handover_peer whole         the image array converter's calls, to the end
//
// It says "stopped: ..." on standard output where it stops and then waits for
// its standard input to close (or to be killed).
#include <QCoreApplication>
#include <QDBusConnection>
#include <cstdio>
#include <iostream>
#include <string>

#include "automation/dbus_host_object.h"

namespace {

using namespace wex;

FrameStack stack(int32_t w, int32_t h, int32_t last, uint8_t seed) {
    FrameStack s(w, h, last);
    for (size_t i = 0; i < s.size(); ++i)
        s.data()[i] = static_cast<uint8_t>(seed + i * 3);
    return s;
}

void render(HostObject& host) {
    host.Wex_CreateEmptyBrush(16, 8);
    host.Wex_ActivateCustomBrush();
    host.Wex_CreateNewAnBr(3);
    host.Wex_SeAnimtBrush_R(stack(16, 8, 3, 1));
    std::puts("stopped: after the red channel");
}

void sequence(HostObject& host, const QString& first, const QString& bad) {
    host.Wex_LoadBMPtoBrush(first, false);
    host.Wex_CreateNewAnBr(1);
    host.Wex_StatusOpen("Loading Sequence...");
    host.Wex_LoadBMPtoBrush(first, true);
    host.Wex_SetAnimBrushRFrame(host.Wex_GetBrushRBuffer(), 0);
    host.Wex_SetAnimBrushGFrame(host.Wex_GetBrushGBuffer(), 0);
    host.Wex_SetAnimBrushBFrame(host.Wex_GetBrushBBuffer(), 0);
    host.Wex_SetAnimBrushAFrame(host.Wex_GetBrushABuffer(), 0);
    host.Wex_Animbrush_Next();
    try {
        host.Wex_LoadBMPtoBrush(bad, true);
        std::puts("stopped: the host loaded the bad file");
    } catch (const HostError& e) {
        std::printf("stopped: %s\n", qPrintable(e.reason()));
    }
    host.Wex_StatusClose();
}

void whole(HostObject& host) {
    FrameStackSet frames;
    for (int c = 0; c < 4; ++c)
        frames.channel(c) = stack(5, 4, 2, static_cast<uint8_t>(c + 1));
    host.Wex_CreateEmptyBrush(5, 4);
    host.Wex_CreateNewAnBr(2);
    sendAnimBrushChannels(host, frames);
    host.Wex_ActivateCustomBrush();
    host.Wex_Refresh_BrushDisplays();
    std::puts("stopped: done");
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    try {
        auto host = DBusHostObject::connect(QDBusConnection::sessionBus());
        if (args.value(0) == "render")
            render(*host);
        else if (args.value(0) == "sequence" && args.size() == 3)
            sequence(*host, args[1], args[2]);
        else if (args.value(0) == "whole")
            whole(*host);
        else
            return 2;
    } catch (const std::exception& e) {
        std::printf("failed: %s\n", e.what());
    }
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    return 0;
}
