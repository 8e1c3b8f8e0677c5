// The program's serve host closes a connection after a second without requests and sends no
// Keep-Alive hint; Node's fetch keeps an idle connection for four seconds and does not retry a
// request that a closing connection drops ("other side closed"). On a busy machine the tests'
// requests often came just as the server closed; each now takes a fresh connection.
import { Agent, setGlobalDispatcher } from 'undici';

setGlobalDispatcher(new Agent({ pipelining: 0 }));
