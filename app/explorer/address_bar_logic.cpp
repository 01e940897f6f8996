/*
 * Decides whether a typed path leads to a change of folder.
 */
#include "app/explorer/address_bar_logic.h"

std::optional<QString> TAddressBarLogic::Target(const QString& typed, bool mounted) {
  const QString cleaned = Cleaned(typed);
  if (!mounted || cleaned.isEmpty()) return std::nullopt;
  return cleaned;
}
