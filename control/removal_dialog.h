#pragma once
// The removal of the driver, offered by the settings menu of an installed driver.

// Screen 21 asks first; its first item, the one highlighted, keeps the driver. Confirmed,
// the driver is removed and the result shown on the removal screen of its outcome in the
// catalogue (removed, nothing saved to put back, not removed, refused). TRUE when the
// removal was tried: the run ends then, and after a removal the record is F, then
// TMOUSE.SAV is gone, and the settings are not written. FALSE: nothing changed.
bool OfferRemoval();
