// The picture of the class library: a holder of any graphic, and the
// process-wide tables that map file extensions and clipboard formats to the
// graphic classes that read them.
#pragma once

#include "Graphics.h"

// A graphic class is named by the function that makes a new, empty instance.
using TGraphicClass = TGraphic* (*)();

class TPicture : public TPersistent {
public:
    TPicture() = default;

    TGraphic* Graphic() const { return FGraphic; }

    // Reads the file with the graphic class registered for its extension;
    // an unknown extension raises EInvalidGraphic. A failed load keeps the
    // present graphic.
    void LoadFromFile(const String& FileName);

    // Extensions are given without the dot and compared ignoring case.
    static void RegisterFileFormat(const String& Extension, const String& Description, TGraphicClass GraphicClass);
    static void RegisterClipboardFormat(Word Format, TGraphicClass GraphicClass);
    // Removes every file and clipboard format of the class.
    static void UnregisterGraphicClass(TGraphicClass GraphicClass);
    static TGraphicClass FileFormatClass(const String& Extension);
    static String FileFormatDescription(const String& Extension);
    static TGraphicClass ClipboardFormatClass(Word Format);
    static bool SupportsClipboardFormat(Word Format) { return ClipboardFormatClass(Format) != nullptr; }

protected:
    ~TPicture() override;

private:
    void TakeGraphic(TGraphic* Value);
    TGraphic* FGraphic = nullptr;
};

// The extension of a file name with its dot (".png"), or empty.
String ExtractFileExt(const String& FileName);
// Letters a-z to A-Z; everything else as it stands.
String UpperCaseAscii(const String& S);
