#pragma once
// What the account centre asks of the modules it does not depend on.

// The password change of a legacy account goes to the backup service's client.
void wireAccountCentre();
