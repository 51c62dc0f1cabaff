#pragma once
// A bank record with an empty name takes the name read just before it, so a bank in which an
// empty name follows a non-empty one reads back with that name changed, once; after that the
// names are stable.
class IEffectBase;

// True when no such name is there, i.e. when a bank written now must read back into the same bytes.
bool BankNamesRoundTrip(const IEffectBase& plugin);
