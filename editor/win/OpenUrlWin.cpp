// Opening a web address in the system's browser. Window thread only.
#include "IGraphicsWin.h"

bool IGraphicsWin::OpenUrl(const char* url, const char* windowTitle, const char* confirmText,
                           const char* errorText)
{
    if (confirmText && shell->ShowMessage(window, confirmText, windowTitle, MB_YESNO) != IDYES)
        return false;
    // ShellExecute answers above 32 when it accepted the request.
    if (url && shell->ConnectedToInternet() && shell->OpenInBrowser(window, url) > 32)
        return true;
    if (errorText)
        shell->ShowMessage(window, errorText, windowTitle, MB_OK);
    return false;
}
