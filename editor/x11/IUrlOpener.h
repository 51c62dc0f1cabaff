#pragma once
// What opening a web address needs of the desktop, behind an interface so that tests can replace
// it and never start a browser. Window thread only.

class IUrlOpener
{
public:
    virtual ~IUrlOpener() = default;
    // Asks the desktop to open url in the user's browser. True when the request was handed on
    // (the browser may still fail later, as with the Windows shell).
    virtual bool Open(const char* url) = 0;
};

// The desktop's opener: xdg-open started with the address as its only argument, no shell in
// between, so no character of the address is ever interpreted. Lives for the whole process.
IUrlOpener& DefaultUrlOpener();
