/* A GUI process that does nothing but stay alive, started once per Wine session before the tests.
 *
 * Wine's desktop process (explorer.exe /desktop) quits a second or two after the last GUI process
 * of the prefix has gone. Every GUI test would then start it again, and it inherits that test's
 * stdout, so the test runner waits for it: about a second more per test. One invisible window kept
 * open for the whole session keeps the desktop process up. The session ends it with wineserver -k.
 */
#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show)
{
    (void)instance;
    (void)previous;
    (void)show;
    HWND window = CreateWindowExA(0, "STATIC", "keepalive", WS_POPUP, -100, -100, 1, 1, NULL, NULL, NULL, NULL);
    if (window == NULL)
        return 1;
    if (commandLine != NULL && commandLine[0] != '\0') {
        /* A path with spaces arrives in quotes. */
        char path[MAX_PATH];
        lstrcpynA(path, commandLine[0] == '"' ? commandLine + 1 : commandLine, MAX_PATH);
        int length = lstrlenA(path);
        if (length > 0 && path[length - 1] == '"')
            path[length - 1] = '\0';
        HANDLE ready = CreateFileA(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
        if (ready != INVALID_HANDLE_VALUE)
            CloseHandle(ready);
    }
    MSG message;
    while (GetMessageA(&message, NULL, 0, 0) > 0)
        DispatchMessageA(&message);
    return 0;
}
