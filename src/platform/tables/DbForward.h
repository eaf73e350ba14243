/*
 * Declares the database classes by name, for headers that need only pointers or references.
 */
#pragma once

namespace platform {

class DbConnection;
class DbTable;
class DbTransaction;
class DbReadScope;

} // namespace platform
