// The SQLite prefs store (being written).
