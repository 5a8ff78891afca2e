tz_add_test(writer_test
  SOURCES writer_stream_test.cpp writer_attr_test.cpp writer_entity_test.cpp
          writer_nonfinite_test.cpp
  LIBS tz_exchange)
