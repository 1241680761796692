// The Recast/Detour navigation backend (being written).
