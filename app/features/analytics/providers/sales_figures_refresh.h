#pragma once

class ProviderContainer;

// Makes the dashboard's and the reports' figures read again, after an order of this machine was
// written or paid. Providers nobody reads yet are only marked stale. UI thread.
void invalidateSalesFigures(ProviderContainer& container);
