# A certificate authority made at configure time for test builds only, so that a test can
# serve https on 127.0.0.1 to the update client, which trusts only compiled-in roots. Its
# files stay in the build folder; nothing of it is committed.
#   in:  TOLVARAN_TEST_TLS_DIR (folder to write)
#   out: TOLVARAN_TEST_AUTHORITY (the authority's certificate), or empty without openssl
find_program(OPENSSL_COMMAND openssl)
set(TOLVARAN_TEST_AUTHORITY "")
if(OPENSSL_COMMAND)
  set(dir ${TOLVARAN_TEST_TLS_DIR})
  if(NOT EXISTS ${dir}/server.crt)
    file(MAKE_DIRECTORY ${dir})
    file(WRITE ${dir}/server.ext "subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n")
    execute_process(
      COMMAND ${OPENSSL_COMMAND} req -x509 -newkey rsa:2048 -nodes -days 36500 -subj /CN=Tolvaran-test-authority
              -keyout ${dir}/authority.key -out ${dir}/authority.crt
      COMMAND_ERROR_IS_FATAL ANY OUTPUT_QUIET ERROR_QUIET)
    execute_process(
      COMMAND ${OPENSSL_COMMAND} req -newkey rsa:2048 -nodes -subj /CN=127.0.0.1
              -keyout ${dir}/server.key -out ${dir}/server.csr
      COMMAND_ERROR_IS_FATAL ANY OUTPUT_QUIET ERROR_QUIET)
    execute_process(
      COMMAND ${OPENSSL_COMMAND} x509 -req -in ${dir}/server.csr -CA ${dir}/authority.crt -CAkey ${dir}/authority.key
              -CAcreateserial -days 36500 -extfile ${dir}/server.ext -out ${dir}/server.crt
      COMMAND_ERROR_IS_FATAL ANY OUTPUT_QUIET ERROR_QUIET)
  endif()
  set(TOLVARAN_TEST_AUTHORITY ${dir}/authority.crt)
endif()
