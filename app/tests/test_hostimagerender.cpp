// The window's picture as the host takes it: command 35 into the host's
// 24-bit bottom-up buffer (read back at the record's offsets), the window
// sized to the buffer while the host renders it and put back by command 1,
// from the GUI thread and from another thread while the GUI thread runs the
// host's message loop or a modal loop of ours.
#include <cstring>
#include <thread>

#include "OSDWindowKit.h"

namespace {
// A picture whose every pixel tells where it is: blue x, green y, red the
// back buffer's width (low byte).
void PaintPattern(TSynthOSDForm* F) {
    TDIB* b = F->BackBuffer();
    for (Int32 y = 0; y < b->GetHeight(); ++y) {
        auto* row = reinterpret_cast<Cardinal*>(b->ScanLine(y));
        for (Int32 x = 0; x < b->GetWidth(); ++x)
            row[x] = 0xFF000000u | (Cardinal(b->GetWidth() & 255) << 16) | Cardinal((y & 255) << 8) | Cardinal(x & 255);
    }
}

// The host's record read back by offset, as the host sees it.
struct TWritten {
    Int32 Width, Height;
};
TWritten Written(const testhost::THostImageBuffer& B) {
    TWritten w;
    std::memcpy(&w.Width, reinterpret_cast<const char*>(&B.Record) + 20, 4);
    std::memcpy(&w.Height, reinterpret_cast<const char*>(&B.Record) + 24, 4);
    return w;
}
// Blue, green and red of picture pixel (X, Y) in a buffer with W-pixel rows.
Cardinal HostPixel(const testhost::THostImageBuffer& B, Int32 W, Int32 H, Int32 X, Int32 Y) {
    const std::uint8_t* p = B.Pixels.data() + size_t(H - 1 - Y) * size_t(W) * 3 + size_t(X) * 3;
    return Cardinal(p[0]) | Cardinal(p[1]) << 8 | Cardinal(p[2]) << 16;
}

class HostImageRender : public OSDWindowTest {
  protected:
    TTestPlug* Plug = nullptr;
    void Open(Int32 Reflection = 0, Int32 Bevel = 0) {
        Plug = MakeWindowed();
        Editor->Painter = PaintPattern;
        TSynthOSDForm* w = Editor->Window;
        w->FReflection = Reflection;
        w->FBevelWidth = Bevel;
        w->SetLayeredBounds(MakeRect(600, 200, 900, 320), false);
    }
    intptr_t Cmd(Int32 Command, intptr_t Value) { return Plug->HostCommand(Command, 0, TPlugValue(Value)); }
};
} // namespace

TEST_F(HostImageRender, APictureIntoALargerBufferIsItsTopLeftBottomUp) {
    Open();
    ASSERT_EQ(Editor->Window->BackBuffer()->GetWidth(), 300);
    testhost::THostImageBuffer b(1920, 1080);
    Cmd(35, b.Value());
    const TWritten w = Written(b);
    EXPECT_EQ(w.Width, 300);
    EXPECT_EQ(w.Height, 120);
    // Rows of 900 bytes without padding; the top row is the last in memory.
    const std::uint8_t* top = b.Pixels.data() + 119 * 900;
    EXPECT_EQ(top[0] | top[1] << 8 | top[2] << 16, 0x2C0000); // (0, 0), width 300
    EXPECT_EQ(HostPixel(b, 300, 120, 299, 0), 0x2C002Bu);
    EXPECT_EQ(HostPixel(b, 300, 120, 17, 119), 0x2C7711u);
    EXPECT_EQ(b.Pixels[120 * 900], 0xCD); // nothing beyond the picture
    EXPECT_EQ(b.Pixels.back(), 0xCD);
    EXPECT_EQ(Editor->Window->LayeredBounds(), MakeRect(600, 200, 900, 320)); // not host rendering
}

// A window whose hide transition ran to its end still gives the host its
// plain picture, not the last, faded frame of the transition.
TEST_F(HostImageRender, AfterAFinishedHideThePictureIsThePlainImage) {
    Open();
    TSynthOSDForm* w = Editor->Window;
    w->ShowLayered();
    w->SetNoAnimation(true);
    w->SetVisible_Anim(false);
    w->AnimStep(1000); // 400 ms make a whole hide
    ASSERT_FALSE(w->Animating());
    ASSERT_FALSE(w->Visible());
    testhost::THostImageBuffer b(300, 120);
    Cmd(35, b.Value());
    ASSERT_EQ(Written(b).Width, 300);
    Int32 wrong = 0;
    for (Int32 y = 0; y < 120; ++y)
        for (Int32 x = 0; x < 300; ++x)
            wrong += HostPixel(b, 300, 120, x, y) != (0x2C0000u | Cardinal(y << 8) | Cardinal(x & 255));
    EXPECT_EQ(wrong, 0);
    // The transition's state stays for the next show.
    EXPECT_EQ(w->AnimPos(), 1.0f);
}

TEST_F(HostImageRender, HostRenderingSizesTheWindowKeepsTheFirstBoundsAndRestores) {
    Open(64);
    TSynthOSDForm* win = Editor->Window;
    const TRect bounds = win->LayeredBounds(), limits = win->MinMax();
    Cmd(1, 0x10);
    testhost::THostImageBuffer a(200, 100);
    Cmd(35, a.Value());
    EXPECT_EQ(win->LayeredBounds(), MakeRect(600, 200, 800, 300));
    EXPECT_EQ(win->MinMax(), MakeRect(0, 0, 200, 100));
    // Painted at the new size before the copy; the reflection below is cut.
    EXPECT_EQ(Written(a).Width, 200);
    EXPECT_EQ(Written(a).Height, 100);
    EXPECT_EQ(HostPixel(a, 200, 100, 5, 99), 0xC86305u);
    testhost::THostImageBuffer c(250, 90);
    Cmd(35, c.Value());
    EXPECT_EQ(win->LayeredBounds(), MakeRect(600, 200, 850, 290));
    EXPECT_EQ(HostPixel(c, 250, 90, 0, 0), 0xFA0000u);
    // The end of host rendering puts the bounds from before the first back.
    Cmd(1, 0);
    EXPECT_EQ(win->LayeredBounds(), bounds);
    EXPECT_EQ(win->MinMax(), limits);
    EXPECT_EQ(Plug->FLockSkip.load(), 0);
    // A restore without kept state changes nothing.
    win->SetLayeredBounds(MakeRect(10, 20, 110, 220), false);
    Cmd(1, 0);
    EXPECT_EQ(win->LayeredBounds(), MakeRect(10, 20, 110, 220));
    // The window wrote the picture: the editor panel is left alone.
    Cmd(0, TPlugValue(Host->HostWindow()));
    testhost::THostImageBuffer d(100, 100);
    Cmd(35, d.Value());
    EXPECT_EQ(std::count(Editor->Calls.begin(), Editor->Calls.end(), "panel"), 0);
    Cmd(0, 0);
}

TEST_F(HostImageRender, WithABevelThePictureHoldsTheLeftAndTopBevel) {
    Open(0, 4);
    TSynthOSDForm* win = Editor->Window;
    win->LayeredResizing(win);
    win->SetLayeredBounds(MakeRect(600, 200, 900, 320), false);
    ASSERT_EQ(win->BackBuffer()->GetWidth(), 308);
    Cmd(1, 0x10);
    testhost::THostImageBuffer b(300, 120);
    Cmd(35, b.Value());
    EXPECT_EQ(win->BackBuffer()->GetWidth(), 308);
    EXPECT_EQ(Written(b).Width, 300);
    EXPECT_EQ(Written(b).Height, 120);
    EXPECT_EQ(HostPixel(b, 300, 120, 0, 0), 0x340000u); // the back buffer's corner
    EXPECT_EQ(HostPixel(b, 300, 120, 299, 119), 0x34772Bu);
    Cmd(1, 0);
}

TEST_F(HostImageRender, HostileBuffersWriteNothingOrWithinBounds) {
    Open();
    Cmd(1, 0x10);
    Cmd(35, 0); // no record at all
    struct Case {
        const char* Name;
        bool NilPixels;
        Int32 W, H;
    } cases[] = {{"nil pixels", true, 300, 120}, {"zero width", false, 0, 120},
                 {"negative height", false, 300, -5}, {"zero both", false, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        testhost::THostImageBuffer b(std::max(c.W, 1), std::max(c.H, 1));
        b.Record.Width = c.W;
        b.Record.Height = c.H;
        if (c.NilPixels) b.Record.Pixels = nullptr;
        Cmd(35, b.Value());
        EXPECT_EQ(Written(b).Width, 0);
        EXPECT_EQ(Written(b).Height, 0);
        EXPECT_EQ(std::count(b.Pixels.begin(), b.Pixels.end(), 0xCD), std::ptrdiff_t(b.Pixels.size()));
    }
    // A huge width is capped; the written size says how much was written.
    testhost::THostImageBuffer wide(20000, 30);
    Cmd(35, wide.Value());
    EXPECT_EQ(Written(wide).Width, MaxHostRenderSide);
    EXPECT_EQ(Written(wide).Height, 30);
    EXPECT_EQ(wide.Pixels[size_t(MaxHostRenderSide) * 3 * 30], 0xCD);
    Cmd(1, 0);
    EXPECT_EQ(Editor->Window->LayeredBounds(), MakeRect(600, 200, 900, 320));
}

// Command 1 from another thread waits until the GUI thread has restored the
// window, whichever of its loops runs: the host's plain one or a modal one.
TEST_F(HostImageRender, RestoreFromAnotherThreadIsServicedByEveryLoop) {
    Open();
    TSynthOSDForm* win = Editor->Window;
    for (const bool modal : {false, true}) {
        SCOPED_TRACE(modal ? "modal loop" : "host loop");
        Cmd(1, 0x10);
        testhost::THostImageBuffer b(120, 80);
        Cmd(35, b.Value());
        ASSERT_EQ(win->LayeredBounds(), MakeRect(600, 200, 720, 280));
        std::atomic<bool> done{false};
        DWORD restoredOn = 0;
        TRect seen{};
        TForm* dialog = nullptr;
        if (modal) {
            dialog = New<TForm>(nullptr);
            dialog->SetBorderStyle(TFormBorderStyle::bsNone);
            dialog->SetBounds(0, 0, 50, 50);
        }
        const DWORD gui = GetCurrentThreadId();
        std::thread host([&] {
            Cmd(1, 0);
            // Back here only after the restore ran on the GUI thread.
            seen = win->LayeredBounds();
            restoredOn = win->LayeredBounds() == MakeRect(600, 200, 900, 320) ? gui : 0;
            done = true;
            if (dialog) PostMessageW(dialog->Handle(), WM_NULL, 0, 0); // wakes the modal loop
        });
        const DWORD start = GetTickCount();
        if (modal) {
            // The modal loop ends once the other thread is back.
            struct TEnder {
                std::atomic<bool>* Done;
                TForm* Dialog;
                DWORD Start;
                void Idle(TObject*, bool& Done_) {
                    if (Done->load() || GetTickCount() - Start > 10000) Dialog->ModalResult = mrOk;
                    Done_ = true;
                }
            } ender{&done, dialog, start};
            Application->OnIdle = TIdleEvent(&ender, &TEnder::Idle);
            SetTimer(nullptr, 0, 50, nullptr); // the idle step comes round at least this often
            dialog->ShowModal();
            Application->OnIdle = TIdleEvent();
        } else {
            while (!done && GetTickCount() - start < 10000) {
                Host->Pump();
                MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
            }
        }
        ASSERT_TRUE(done.load()) << "the restore was never serviced";
        host.join();
        EXPECT_EQ(seen, MakeRect(600, 200, 900, 320));
        EXPECT_EQ(restoredOn, gui);
        EXPECT_EQ(win->LayeredBounds(), MakeRect(600, 200, 900, 320));
        if (dialog) dialog->Free();
        // Without kept state the other thread does not wait at all.
        std::thread again([&] { Cmd(1, 0); });
        again.join();
    }
}
