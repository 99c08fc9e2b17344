// Bitmap files and the clipboard: the global-memory stream and the picture
// formats the bitmap unit registers.
#pragma once

#include "DIB.h"

// A read-only stream over a global memory block (clipboard data). The block
// stays locked while the stream lives and is never freed by it.
class TGlobalMemoryStream : public TMemoryStream {
public:
    explicit TGlobalMemoryStream(HGLOBAL Handle);

    Int64 Read(void* Buffer, Int64 Count) override;
    Int64 Write(const void* Buffer, Int64 Count) override;
    Int64 Seek(Int64 Offset, TSeekOrigin Origin) override;
    Int64 Size() override { return FSize; }
    void SetSize(Int64 NewSize) override;
    const void* Memory() const { return FMemory; }
    HGLOBAL Handle() const { return FHandle; }

protected:
    ~TGlobalMemoryStream() override;

private:
    HGLOBAL FHandle;
    const Byte* FMemory = nullptr;
    Int64 FSize = 0;
    Int64 FPosition = 0;
};

// The image strip class as the picture loader makes it.
TGraphic* NewDIBmpGraphic();
// TDIBmp for CF_DIB and the file type "dib"; the unit start-up and close.
void RegisterDIBPictureFormats();
void UnregisterDIBPictureFormats();
