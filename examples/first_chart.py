"""A first look at the engine: the Julian day of a moment."""
import datetime

import pellinorvane_engine as pe

moment = datetime.datetime(2024, 3, 20, 3, 6, tzinfo=datetime.timezone.utc)
print(f"pellinorvane_engine {pe.__version__}")
print(f"julian_day({moment.isoformat()}) = {pe.julian_day(moment)}")
print(f"julian_day('2000-01-01T12:00:00Z') = {pe.julian_day('2000-01-01T12:00:00Z')}")
